import { ExternalLink, FileText, Plus, Settings } from 'lucide-react';
import { useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { AIChatHistory } from '@/components/ai/ai-chat-history';
import { AIQueryStreamingClient } from '@/components/ai/ai-query-streaming-client';
import { AISettings } from '@/components/ai/ai-settings';
import { CreateStudentMaterialDialog } from '@/components/student/dashboard/slots';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { Spinner } from '@/components/ui/spinner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';
import { useMaterials } from '@/hooks';
import { askAIStream } from '@/hooks/use-ai-chat-history';

/** The question goes to the streaming endpoint; the chat component reads the unread answer. */
const askAI = (query: string) => askAIStream(query);

export function AISection({ userId, hasTeacher }: { userId: string; hasTeacher: boolean }) {
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [tab, setTab] = useState('chat');
  // A student who turns out to have a teacher loses the materials tab, even while it is open.
  const shownTab = hasTeacher && tab === 'materials' ? 'chat' : tab;
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <SectionHeading title="AI Pomočnik" line="Dobite pomoč od AI asistenta" />
        {!hasTeacher && (
          <Button variant="outline" onClick={() => setSettingsOpen(true)}>
            <Settings aria-hidden="true" />
            AI Nastavitve
          </Button>
        )}
      </div>
      <Dialog open={settingsOpen && !hasTeacher} onOpenChange={setSettingsOpen}>
        <DialogContent className="max-h-[90vh] overflow-y-auto sm:max-w-2xl">
          <DialogHeader>
            <DialogTitle>AI Nastavitve</DialogTitle>
            <DialogDescription className="sr-only">Nastavitve AI pomočnika</DialogDescription>
          </DialogHeader>
          <AISettings userId={userId} userType="student" onSave={() => setSettingsOpen(false)} />
        </DialogContent>
      </Dialog>
      <Tabs value={shownTab} onValueChange={setTab}>
        <TabsList>
          <TabsTrigger value="chat">AI Klepet</TabsTrigger>
          {!hasTeacher && <TabsTrigger value="materials">Moja Gradiva</TabsTrigger>}
          <TabsTrigger value="history">Zgodovina</TabsTrigger>
        </TabsList>
        <TabsContent value="chat">
          <AIQueryStreamingClient onQuery={askAI} placeholder="Vprašajte kaj o vašem učenju..." />
        </TabsContent>
        {!hasTeacher && (
          <TabsContent value="materials">
            <MyMaterials />
          </TabsContent>
        )}
        <TabsContent value="history">
          <Card>
            <CardHeader>
              <CardTitle>Zgodovina pogovorov</CardTitle>
              <CardDescription>Preglejte svoje prejšnje pogovore z AI</CardDescription>
            </CardHeader>
            <CardContent>
              <AIChatHistory />
            </CardContent>
          </Card>
        </TabsContent>
      </Tabs>
    </div>
  );
}

function MyMaterials() {
  const materials = useMaterials();
  const list = materials.isError ? [] : (materials.data ?? []);
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h3 className="text-lg font-semibold">Moja Gradiva</h3>
          <p className="text-sm text-muted-foreground">
            Dodajte svoja gradiva, da jih AI lahko uporabi pri odgovorih
          </p>
        </div>
        <CreateStudentMaterialDialog>
          <Button>
            <Plus aria-hidden="true" />
            Dodaj gradivo
          </Button>
        </CreateStudentMaterialDialog>
      </div>
      {materials.isLoading ? (
        <div className="flex justify-center py-8">
          <Spinner />
        </div>
      ) : list.length === 0 ? (
        <div className="flex flex-col items-center gap-2 py-10 text-center">
          <FileText aria-hidden="true" className="size-10 text-muted-foreground" />
          <p className="font-medium">Ni gradiv</p>
          <p className="text-sm text-muted-foreground">Dodajte prva učna gradiva</p>
          <CreateStudentMaterialDialog>
            <Button variant="outline">Dodaj prvo gradivo</Button>
          </CreateStudentMaterialDialog>
        </div>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {list.map((material) => (
            <Card key={material.id} className="gap-3">
              <CardHeader>
                <CardTitle className="text-base">{material.title}</CardTitle>
                <CardDescription>
                  Vrsta: {material.type} •{' '}
                  {new Date(material.createdAt).toLocaleDateString('sl-SI')}
                </CardDescription>
              </CardHeader>
              <CardContent className="space-y-3">
                {material.content && (
                  <p className="line-clamp-3 text-sm text-muted-foreground">
                    {material.content.slice(0, 150)}...
                  </p>
                )}
                {material.url && (
                  <Button variant="link" className="h-auto p-0" asChild>
                    <a href={material.url} target="_blank" rel="noopener noreferrer">
                      <ExternalLink aria-hidden="true" />
                      Odpri povezavo
                    </a>
                  </Button>
                )}
                <div className="flex gap-2">
                  <Button variant="outline" size="sm">
                    Uredi
                  </Button>
                  <Button variant="outline" size="sm">
                    Ogled
                  </Button>
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}
