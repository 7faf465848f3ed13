/** What every AI screen says when no AI service answers, and which server settings change that. */
export const AI_UNAVAILABLE_TEXT =
  'Nobena AI storitev ni dosegljiva, zato AI trenutno ne more odgovarjati. Skrbnik jo nastavi z nastavitvijo strežnika OLLAMA_BASE_URL (lokalni strežnik Ollama) ali OPENAI_API_KEY (OpenAI v oblaku).';

export function AIUnavailableNotice() {
  return (
    <p
      role="alert"
      data-testid="ai-unavailable"
      className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900"
    >
      {AI_UNAVAILABLE_TEXT}
    </p>
  );
}
