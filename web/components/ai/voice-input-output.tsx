import { Loader2, Mic, MicOff, Settings, Volume2, VolumeX } from 'lucide-react';
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  englishVoice,
  readResults,
  type Recognizer,
  recognizerClass,
  synthesis,
} from '@/components/ai/speech';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { SelectField } from '@/components/ui/select-field';
import { Slider } from '@/components/ui/slider';
import { Textarea } from '@/components/ui/textarea';
import { cn } from '@/lib/utils';

const GREETING = "Hello! I'm ready to help you with your learning. What would you like to know?";
const SETTINGS_TEST = 'This is a test of the voice settings.';

interface Props {
  className?: string;
  onVoiceQuery?: (query: string) => void | Promise<void>;
}

/** Speak a question (speech recognition) and hear answers (speech synthesis). */
export function VoiceInputOutput({ className = '', onVoiceQuery }: Props) {
  const [supported] = useState(() => !!recognizerClass() && !!synthesis());
  const [error, setError] = useState<string | null>(() =>
    !recognizerClass()
      ? 'Speech recognition not supported in this browser'
      : !synthesis()
        ? 'Speech synthesis not supported in this browser'
        : null,
  );
  const [listening, setListening] = useState(false);
  const [speaking, setSpeaking] = useState(false);
  const [processing, setProcessing] = useState(false);
  const [transcript, setTranscript] = useState('');
  const [interim, setInterim] = useState('');
  const [voices, setVoices] = useState<SpeechSynthesisVoice[]>([]);
  const [voice, setVoice] = useState<SpeechSynthesisVoice | undefined>();
  const [rate, setRate] = useState(1);
  const [pitch, setPitch] = useState(1);
  const [volume, setVolume] = useState(1);
  const [language, setLanguage] = useState('en-US');
  const [settingsOpen, setSettingsOpen] = useState(false);
  const recognizer = useRef<Recognizer | null>(null);

  useEffect(() => {
    const speech = synthesis();
    if (!speech) return;
    const load = () => {
      const list = speech.getVoices();
      setVoices(list);
      const english = englishVoice(list);
      if (english) setVoice(english);
    };
    load();
    speech.addEventListener('voiceschanged', load);
    return () => {
      speech.removeEventListener('voiceschanged', load);
      recognizer.current?.stop();
      speech.cancel();
    };
  }, []);

  const startListening = () => {
    const Recognition = recognizerClass();
    if (!Recognition) return;
    if (!recognizer.current) {
      const created = new Recognition();
      created.continuous = true;
      created.interimResults = true;
      created.lang = language;
      created.onstart = () => {
        setListening(true);
        setError(null);
      };
      created.onresult = (event) => {
        const { final, interim: pending } = readResults(event);
        if (final) setTranscript((text) => text + final);
        setInterim(pending);
      };
      created.onerror = (event) => {
        setError(`Speech recognition error: ${event.error}`);
        setListening(false);
      };
      created.onend = () => {
        setListening(false);
        setInterim('');
      };
      recognizer.current = created;
    }
    try {
      recognizer.current.start();
    } catch {
      setError('Failed to start speech recognition');
    }
  };

  const speak = useCallback(
    (text: string) => {
      const speech = synthesis();
      if (!speech || !voice) return;
      speech.cancel();
      const utterance = new SpeechSynthesisUtterance(text);
      utterance.voice = voice;
      utterance.rate = rate;
      utterance.pitch = pitch;
      utterance.volume = volume;
      utterance.onstart = () => setSpeaking(true);
      utterance.onend = () => setSpeaking(false);
      utterance.onerror = () => {
        setSpeaking(false);
        setError('Speech synthesis failed');
      };
      speech.speak(utterance);
    },
    [voice, rate, pitch, volume],
  );

  const stopSpeaking = () => {
    synthesis()?.cancel();
    setSpeaking(false);
  };

  const ask = async () => {
    if (!transcript.trim() || processing) return;
    setProcessing(true);
    try {
      if (onVoiceQuery) await onVoiceQuery(transcript);
      setTranscript('');
    } catch {
      setError('Failed to process voice query');
    } finally {
      setProcessing(false);
    }
  };

  const chooseLanguage = (value: string) => {
    setLanguage(value);
    if (recognizer.current) recognizer.current.lang = value;
  };

  const reset = () => {
    setRate(1);
    setPitch(1);
    setVolume(1);
    setLanguage('en-US');
    setVoice(englishVoice(voices) ?? voices[0]);
  };

  if (!supported) {
    return (
      <Card className={className}>
        <CardHeader>
          <CardTitle>Voice Features Not Supported</CardTitle>
        </CardHeader>
        <CardContent className="text-sm text-muted-foreground">
          Your browser doesn&apos;t support speech recognition or synthesis. Try using Chrome, Edge,
          or Safari for the best experience.
        </CardContent>
      </Card>
    );
  }

  const languages = [...new Set(voices.map((v) => v.lang))].sort();
  return (
    <div className={cn('space-y-4', className)} data-testid="voice-input-output">
      <div className="flex items-center justify-between gap-2">
        <h3 className="text-lg font-semibold">Voice Input &amp; Output</h3>
        <Button variant="outline" size="sm" onClick={() => setSettingsOpen((open) => !open)}>
          <Settings />
          Settings
        </Button>
      </div>
      {error && (
        <div
          role="alert"
          className="rounded-md border border-destructive/40 bg-destructive/10 p-3 text-sm text-destructive"
        >
          {error}
        </div>
      )}
      <div className="grid gap-4 md:grid-cols-2">
        <Card className="gap-3">
          <CardHeader>
            <CardTitle className="text-base">Voice Input</CardTitle>
          </CardHeader>
          <CardContent className="space-y-3">
            <Button
              variant={listening ? 'destructive' : 'default'}
              onClick={listening ? () => recognizer.current?.stop() : startListening}
            >
              {listening ? <MicOff /> : <Mic />}
              {listening ? 'Stop Listening' : 'Start Listening'}
            </Button>
            <Textarea
              aria-label="Transcript"
              value={transcript + interim}
              onChange={(event) => setTranscript(event.target.value)}
              placeholder="Speak or type your question..."
              disabled={processing}
              className="min-h-[100px]"
            />
            {interim && <p className="text-sm text-muted-foreground italic">{interim}</p>}
            <div className="flex flex-wrap items-center gap-2">
              <Badge variant={listening ? 'destructive' : 'secondary'}>
                {listening ? 'Listening...' : 'Ready'}
              </Badge>
              {transcript && (
                <span className="text-xs text-muted-foreground">
                  {transcript.length} characters
                </span>
              )}
              <Button
                className="ml-auto"
                onClick={() => void ask()}
                disabled={!transcript.trim() || processing}
              >
                {processing && <Loader2 className="animate-spin" />}
                {processing ? 'Processing...' : 'Ask AI'}
              </Button>
            </div>
          </CardContent>
        </Card>
        <Card className="gap-3">
          <CardHeader>
            <CardTitle className="text-base">Voice Output</CardTitle>
          </CardHeader>
          <CardContent className="space-y-3">
            <Button variant="outline" onClick={() => (speaking ? stopSpeaking() : speak(GREETING))}>
              {speaking ? <VolumeX /> : <Volume2 />}
              {speaking ? 'Stop Speaking' : 'Test Voice'}
            </Button>
            <p className="text-sm text-muted-foreground">
              Click &quot;Test Voice&quot; to hear how the AI will sound when responding to your
              questions.
            </p>
            <div className="flex flex-wrap items-center gap-2 text-sm">
              <Badge variant={speaking ? 'default' : 'secondary'}>
                {speaking ? 'Speaking...' : 'Ready'}
              </Badge>
              <span className="text-muted-foreground">Voice: {voice?.name ?? 'Default'}</span>
            </div>
          </CardContent>
        </Card>
      </div>
      {settingsOpen && (
        <Card className="gap-3">
          <CardContent className="grid gap-4 md:grid-cols-2">
            <SelectField
              id="voice-choice"
              label="Voice"
              placeholder="Select a voice"
              value={voice?.name ?? ''}
              onChange={(name) => setVoice(voices.find((v) => v.name === name))}
              options={voices.map((v) => ({ value: v.name, label: `${v.name} (${v.lang})` }))}
            />
            <SelectField
              id="voice-language"
              label="Language"
              value={language}
              onChange={chooseLanguage}
              options={languages.map((lang) => ({ value: lang, label: lang }))}
            />
            <VoiceSlider
              label="Speed"
              value={rate}
              min={0.5}
              max={2}
              onChange={setRate}
              shown={`${rate}x`}
            />
            <VoiceSlider
              label="Pitch"
              value={pitch}
              min={0}
              max={2}
              onChange={setPitch}
              shown={`${pitch}`}
            />
            <VoiceSlider
              label="Volume"
              value={volume}
              min={0}
              max={1}
              onChange={setVolume}
              shown={`${Math.round(volume * 100)}%`}
            />
            <div className="flex flex-wrap items-end gap-2">
              <Button variant="outline" onClick={() => speak(SETTINGS_TEST)}>
                Test Voice
              </Button>
              <Button variant="outline" onClick={reset}>
                Reset to Default
              </Button>
            </div>
          </CardContent>
        </Card>
      )}
      <Card className="gap-3">
        <CardHeader>
          <CardTitle className="text-base">Voice Usage Tips</CardTitle>
        </CardHeader>
        <CardContent className="grid gap-4 text-sm md:grid-cols-2">
          <div>
            <p className="font-medium">For Best Results:</p>
            <ul className="mt-1 text-muted-foreground">
              <li>• Speak clearly and at a normal pace</li>
              <li>• Use a quiet environment</li>
              <li>• Hold the microphone close to your mouth</li>
              <li>• Pause briefly between sentences</li>
            </ul>
          </div>
          <div>
            <p className="font-medium">Supported Features:</p>
            <ul className="mt-1 text-muted-foreground">
              <li>• Voice-to-text conversion</li>
              <li>• Text-to-speech responses</li>
              <li>• Multiple voice options</li>
              <li>• Adjustable speech settings</li>
            </ul>
          </div>
        </CardContent>
      </Card>
    </div>
  );
}

function VoiceSlider({
  label,
  value,
  min,
  max,
  onChange,
  shown,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  onChange: (value: number) => void;
  shown: string;
}) {
  return (
    <div className="space-y-2">
      <div className="flex justify-between text-sm">
        <span>{label}</span>
        <span className="text-muted-foreground">{shown}</span>
      </div>
      <Slider
        aria-label={label}
        value={[value]}
        min={min}
        max={max}
        step={0.1}
        onValueChange={([next = value]) => onChange(Math.round(next * 10) / 10)}
      />
    </div>
  );
}
