import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { RecognitionResultEvent, Recognizer } from '@/components/ai/speech';
import { VoiceInputOutput } from '@/components/ai/voice-input-output';

let recognizer: Recognizer | undefined;

class FakeRecognition implements Recognizer {
  continuous = false;
  interimResults = false;
  lang = '';
  onstart: (() => void) | null = null;
  onresult: ((event: RecognitionResultEvent) => void) | null = null;
  onerror: ((event: { error: string }) => void) | null = null;
  onend: (() => void) | null = null;
  constructor() {
    recognizer = this; // eslint-disable-line @typescript-eslint/no-this-alias -- the test drives it
  }
  start() {
    this.onstart?.();
  }
  stop() {
    this.onend?.();
  }
}

function withSpeech({ recognition = true, synthesis = true } = {}) {
  if (recognition) vi.stubGlobal('SpeechRecognition', FakeRecognition);
  if (synthesis) {
    vi.stubGlobal('speechSynthesis', {
      getVoices: () => [{ name: 'Alex', lang: 'en-US', default: true }],
      addEventListener: () => undefined,
      removeEventListener: () => undefined,
      cancel: () => undefined,
      speak: () => undefined,
    });
  }
}

const result = (transcript: string, isFinal: boolean) => ({ isFinal, 0: { transcript } });

afterEach(() => {
  vi.unstubAllGlobals();
  recognizer = undefined;
});

describe('VoiceInputOutput', () => {
  it('appends only final text to the transcript and hands it to the question handler', async () => {
    withSpeech();
    const onVoiceQuery = vi.fn(async () => undefined);
    render(<VoiceInputOutput onVoiceQuery={onVoiceQuery} />);
    fireEvent.click(screen.getByRole('button', { name: 'Start Listening' }));
    expect(screen.getByText('Listening...')).toBeInTheDocument();
    act(() =>
      recognizer?.onresult?.({
        resultIndex: 0,
        results: [result('Kaj je ', true), result('celi', false)],
      }),
    );
    expect(screen.getByLabelText('Transcript')).toHaveValue('Kaj je celi');
    expect(screen.getByText('7 characters')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Stop Listening' }));
    expect(screen.getByLabelText('Transcript')).toHaveValue('Kaj je ');

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Ask AI' })));
    expect(onVoiceQuery).toHaveBeenCalledWith('Kaj je ');
    expect(screen.getByLabelText('Transcript')).toHaveValue('');
  });

  it('keeps the transcript and says so when the question handler fails', async () => {
    withSpeech();
    render(<VoiceInputOutput onVoiceQuery={() => Promise.reject(new Error('down'))} />);
    fireEvent.change(screen.getByLabelText('Transcript'), { target: { value: 'Vprašanje' } });
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Ask AI' })));
    expect(screen.getByText('Failed to process voice query')).toBeInTheDocument();
    expect(screen.getByLabelText('Transcript')).toHaveValue('Vprašanje');
  });

  it('shows only the not-supported card without speech synthesis', () => {
    withSpeech({ synthesis: false });
    render(<VoiceInputOutput />);
    expect(screen.getByText('Voice Features Not Supported')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Start Listening' })).toBeNull();
  });
});
