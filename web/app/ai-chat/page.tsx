import { AIChatInterface } from '@/components/ai/ai-chat-interface';
import { PageLoading } from '@/components/page-loading';
import { useSession } from '@/components/session-provider';
import { ToSignIn } from '@/components/to-sign-in';

export default function AIChatPage() {
  const { data: session, status } = useSession();
  if (status === 'loading') return <PageLoading />;
  // The chat needs an account: a signed-out visitor signs in first.
  if (!session) return <ToSignIn />;
  return (
    <main className="mx-auto max-w-4xl space-y-4 p-4 md:p-8">
      <h1 className="text-2xl font-bold tracking-tight">AI Klepet</h1>
      <p className="text-muted-foreground">
        Klepetajte z umetno inteligenco. Sistem samodejno izbere najboljši razpoložljivi model
        (Ollama lokalno ali OpenAI v oblaku).
      </p>
      <AIChatInterface className="h-[600px]" initialModel="llama2" showModelSelector showSettings />
    </main>
  );
}
