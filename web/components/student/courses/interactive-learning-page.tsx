import { Loader2, Send } from 'lucide-react';
import { type FormEvent, useState } from 'react';
import { ChatBubble } from '@/components/ai/chat-bubble';
import { VoiceInputOutput } from '@/components/ai/voice-input-output';
import { BackButton, CourseAccess } from '@/components/student/courses/course-access';
import {
  buildLearningRequest,
  MODES,
  type Mode,
  type Persona,
  PERSONAS,
} from '@/components/student/courses/learning-request';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { type Material, useMaterials } from '@/hooks';
import { askAI } from '@/hooks/use-ai-chat-history';

interface Exchange {
  id: number;
  question: string;
  answer: string | null; // null while it is on its way
}

/** One material with AI explanations: a mode, a mentor persona and a short conversation. */
export function InteractiveLearningPage({
  courseId,
  materialId,
}: {
  courseId: string | undefined;
  materialId: string | undefined;
}) {
  const materials = useMaterials(courseId);
  const list = materials.isError ? [] : (materials.data ?? []);
  const [picked, setPicked] = useState<Material | null>(null);
  const material = list.find((m) => m.id === materialId) ?? picked;
  const base = `/dashboard/student/courses/${courseId}/materials`;
  return (
    <CourseAccess
      courseId={courseId}
      loading={materials.isLoading}
      notEnrolledText="Niste vpisani v ta predmet"
    >
      {() =>
        material ? (
          <MaterialStudy key={material.id} material={material} back={base} />
        ) : (
          <main className="mx-auto max-w-5xl space-y-6 p-4 md:p-8">
            <h1 className="text-2xl font-bold tracking-tight">Izberite gradivo</h1>
            <p className="text-muted-foreground">Izberite gradivo za učenje:</p>
            <div className="grid gap-3 sm:grid-cols-2 md:grid-cols-3">
              {list.map((m) => (
                <Button
                  key={m.id}
                  variant="outline"
                  className="h-auto py-4"
                  onClick={() => setPicked(m)}
                >
                  {m.title}
                </Button>
              ))}
            </div>
          </main>
        )
      }
    </CourseAccess>
  );
}

function MaterialStudy({ material, back }: { material: Material; back: string }) {
  const [mode, setMode] = useState<Mode>('eli5');
  const [persona, setPersona] = useState<Persona>('friendly-grandma');
  const [question, setQuestion] = useState('');
  const [exchanges, setExchanges] = useState<Exchange[]>([]);
  const content = material.content ?? '';

  const ask = async (text: string) => {
    if (!text.trim()) return;
    const id = Date.now() + Math.random();
    setExchanges((list) => [...list, { id, question: text, answer: null }]);
    const answer = await askAI(buildLearningRequest(persona, mode, text), material.id);
    // Each answer goes under its own question, whatever order the answers arrive in.
    setExchanges((list) => list.map((e) => (e.id === id ? { ...e, answer } : e)));
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!question.trim()) return;
    const text = question;
    setQuestion('');
    void ask(text);
  };

  return (
    <main className="mx-auto max-w-5xl space-y-6 p-4 md:p-8">
      <BackButton to={back} label="Nazaj na gradiva" />
      <h1 className="text-2xl font-bold tracking-tight">{material.title}</h1>
      <Card>
        <CardHeader>
          <CardTitle>Vsebina gradiva</CardTitle>
        </CardHeader>
        <CardContent>
          <p className="text-sm break-words whitespace-pre-wrap">{content || 'Ni vsebine.'}</p>
        </CardContent>
      </Card>
      <div className="flex flex-wrap items-end gap-3">
        <div className="flex flex-wrap gap-2" role="group" aria-label="Način razlage">
          {MODES.map((m) => (
            <Button
              key={m.value}
              variant={mode === m.value ? 'default' : 'outline'}
              aria-pressed={mode === m.value}
              onClick={() => setMode(m.value)}
            >
              {m.label}
            </Button>
          ))}
        </div>
        <div className="min-w-52">
          <SelectField
            id="ai-mentor"
            label="AI mentor:"
            value={persona}
            onChange={(value) => setPersona(value as Persona)}
            options={PERSONAS.map((p) => ({ value: p.value, label: p.label }))}
          />
        </div>
      </div>
      {exchanges.length > 0 && (
        <div className="space-y-2" data-testid="learning-conversation">
          {exchanges.map((exchange) => (
            <div key={exchange.id} className="space-y-2">
              <ChatBubble role="user" content={exchange.question} />
              {exchange.answer === null ? (
                <div className="flex items-center gap-2 text-sm text-muted-foreground">
                  <Loader2 aria-hidden="true" className="size-4 animate-spin" />
                  AI razmišlja...
                </div>
              ) : (
                <ChatBubble role="ai" content={exchange.answer} />
              )}
            </div>
          ))}
        </div>
      )}
      <form onSubmit={submit} className="flex gap-2">
        <Input
          aria-label="Vprašanje o gradivu"
          value={question}
          onChange={(event) => setQuestion(event.target.value)}
          placeholder="Vprašajte AI o tem gradivu..."
        />
        <Button type="submit" disabled={!question.trim()}>
          <Send aria-hidden="true" />
          Vprašaj
        </Button>
      </form>
      <VoiceInputOutput onVoiceQuery={ask} />
    </main>
  );
}
