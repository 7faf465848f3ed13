import { useState } from 'react';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { Input } from '@/components/ui/input';
import { Textarea } from '@/components/ui/textarea';
import { useTeacherAI } from '@/hooks';
import { cn } from '@/lib/utils';

type Mode = 'chat' | 'generate-task' | 'analyze-class';

interface Message {
  role: 'user' | 'ai';
  text: string;
}

const MODES: { id: Mode; label: string }[] = [
  { id: 'chat', label: 'Chat' },
  { id: 'generate-task', label: 'Generiraj nalogo/kviz' },
  { id: 'analyze-class', label: 'Analiza razreda' },
];
const DIFFICULTIES = [
  { value: 'beginner', label: 'Začetni' },
  { value: 'intermediate', label: 'Srednji' },
  { value: 'advanced', label: 'Napredni' },
];
const QUESTION_TYPES = [
  { value: 'multiple-choice', label: 'Izbirni' },
  { value: 'short-answer', label: 'Kratki odgovor' },
  { value: 'essay', label: 'Esej' },
];

/** A task answer as the chat shows it: JSON with two-space indentation, nothing when absent. */
export function taskText(task: unknown): string {
  return task === undefined ? '' : (JSON.stringify(task, null, 2) ?? '');
}

/** The teacher's AI helper: chat, task or quiz generation, and an analysis of the whole class. */
export function TeacherAIAssistant() {
  const ai = useTeacherAI();
  const [mode, setMode] = useState<Mode>('chat');
  const [messages, setMessages] = useState<Message[]>([]);
  const [input, setInput] = useState('');
  const [topic, setTopic] = useState('');
  const [difficulty, setDifficulty] = useState('intermediate');
  const [questionType, setQuestionType] = useState('multiple-choice');
  const [analysis, setAnalysis] = useState('');
  const busy = ai.isPending;
  const append = (...added: Message[]) => setMessages((all) => [...all, ...added]);

  const sendChat = async () => {
    const message = input;
    append({ role: 'user', text: message });
    setInput('');
    try {
      const answer = (await ai.mutateAsync({ type: 'chat', message })) as { reply?: unknown };
      append({ role: 'ai', text: typeof answer.reply === 'string' ? answer.reply : '' });
    } catch {
      append({ role: 'ai', text: 'Napaka pri AI odgovoru.' });
    }
  };

  const generateTask = async () => {
    try {
      const answer = (await ai.mutateAsync({
        type: 'generate-task',
        topic,
        difficulty,
        questionType,
      })) as { task?: unknown };
      append(
        { role: 'user', text: `Generiraj nalogo za temo: ${topic}` },
        { role: 'ai', text: taskText(answer.task) },
      );
    } catch {
      append({ role: 'ai', text: 'Napaka pri generiranju naloge.' });
    }
  };

  const analyse = async () => {
    try {
      const answer = (await ai.mutateAsync({ type: 'analyze-class' })) as { summary?: unknown };
      setAnalysis(
        typeof answer.summary === 'string' && answer.summary ? answer.summary : 'Ni podatkov.',
      );
    } catch {
      setAnalysis('Napaka pri analizi razreda.');
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>AI Pomočnik za učitelje</CardTitle>
        <div className="flex flex-wrap gap-2" role="group" aria-label="Način">
          {MODES.map((m) => (
            <Button
              key={m.id}
              size="sm"
              variant={mode === m.id ? 'default' : 'outline'}
              aria-pressed={mode === m.id}
              onClick={() => setMode(m.id)}
            >
              {m.label}
            </Button>
          ))}
        </div>
      </CardHeader>
      <CardContent className="space-y-3">
        {mode === 'chat' && (
          <>
            <div
              className="max-h-64 min-h-24 space-y-2 overflow-y-auto rounded-md border p-3 text-sm"
              aria-live="polite"
            >
              {messages.length === 0 ? (
                <p className="text-muted-foreground">Začnite pogovor z AI pomočnikom...</p>
              ) : (
                messages.map((m, i) => (
                  <p
                    key={i}
                    className={cn(
                      'break-words whitespace-pre-wrap',
                      m.role === 'ai' && 'text-blue-600 dark:text-blue-400',
                    )}
                  >
                    <strong>{m.role === 'user' ? 'Vi:' : 'AI:'}</strong> {m.text}
                  </p>
                ))
              )}
            </div>
            <Textarea
              aria-label="Vprašanje za AI"
              rows={2}
              value={input}
              placeholder="Vpišite vprašanje za AI..."
              onChange={(e) => setInput(e.target.value)}
            />
            <Button onClick={() => void sendChat()} disabled={busy || !input.trim()}>
              Pošlji
            </Button>
          </>
        )}
        {mode === 'generate-task' && (
          <>
            <FormField id="teacher-ai-topic" label="Tema">
              <Input
                value={topic}
                placeholder="Tema (npr. Algebra)"
                onChange={(e) => setTopic(e.target.value)}
              />
            </FormField>
            <SelectField
              id="teacher-ai-difficulty"
              label="Težavnost"
              value={difficulty}
              onChange={setDifficulty}
              options={DIFFICULTIES}
            />
            <SelectField
              id="teacher-ai-question-type"
              label="Vrsta vprašanj"
              value={questionType}
              onChange={setQuestionType}
              options={QUESTION_TYPES}
            />
            <Button onClick={() => void generateTask()} disabled={busy || !topic.trim()}>
              Generiraj nalogo/kviz
            </Button>
          </>
        )}
        {mode === 'analyze-class' && (
          <>
            <Button onClick={() => void analyse()} disabled={busy}>
              Analiziraj razred
            </Button>
            {analysis && (
              <p className="rounded-md border p-3 text-sm whitespace-pre-wrap" role="status">
                {analysis}
              </p>
            )}
          </>
        )}
      </CardContent>
    </Card>
  );
}
