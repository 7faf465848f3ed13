import { Bot, Loader2, Mic, RefreshCw, Search, UserRound, Volume2 } from 'lucide-react';
import { type ReactNode, useEffect, useState } from 'react';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SelectField } from '@/components/ui/select-field';
import { SwitchField } from '@/components/ui/switch-field';
import { Input } from '@/components/ui/input';
import {
  type AIModel,
  type AISettingsData,
  DEFAULT_AI_SETTINGS,
  DEFAULT_BASE_URL,
  listAIModels,
  loadAISettings,
  saveAISettings,
} from '@/hooks/use-ai-settings';

const options = (pairs: [string, string][]) => pairs.map(([value, label]) => ({ value, label }));

const PROVIDERS = options([
  ['openai', 'OpenAI'],
  ['anthropic', 'Anthropic'],
  ['grok', 'Grok (xAI)'],
  ['ollama', 'Ollama (Local)'],
  ['custom', 'Custom OpenAI-compatible'],
]);
const TTS_PROVIDERS = options([
  ['web', 'Web Speech API'],
  ['openai', 'OpenAI TTS'],
  ['elevenlabs', 'ElevenLabs'],
]);
const STT_PROVIDERS = options([
  ['web', 'Web Speech API'],
  ['openai', 'OpenAI Whisper'],
  ['google', 'Google Speech-to-Text'],
]);
const SEARCH_PROVIDERS = options([
  ['serpapi', 'SerpAPI (Google Search)'],
  ['bing', 'Bing Search API'],
  ['duckduckgo', 'DuckDuckGo Search'],
  ['searx', 'SearX (Self-hosted)'],
]);
const LANGUAGES = options([
  ['sl', 'Slovenian (Slovenija)'],
  ['en', 'English'],
  ['de', 'German'],
  ['it', 'Italian'],
  ['hr', 'Croatian'],
  ['sr', 'Serbian'],
  ['bs', 'Bosnian'],
  ['mk', 'Macedonian'],
]);
const COUNTRIES = options([
  ['SI', 'Slovenia'],
  ['HR', 'Croatia'],
  ['BA', 'Bosnia and Herzegovina'],
  ['RS', 'Serbia'],
  ['ME', 'Montenegro'],
  ['MK', 'North Macedonia'],
  ['AT', 'Austria'],
  ['IT', 'Italy'],
]);
const LEVELS = options([
  ['primary', 'Primary School'],
  ['secondary', 'Secondary School'],
  ['vocational', 'Vocational School'],
  ['university', 'University'],
  ['graduate', 'Graduate Studies'],
  ['professional', 'Professional Development'],
]);
const PERSONAS = [
  {
    value: 'strict-coach',
    label: 'Strict Coach',
    line: 'Disciplined, goal-oriented, pushes you to excel',
    note: 'Motivates through discipline and high expectations',
  },
  {
    value: 'friendly-grandma',
    label: 'Friendly Grandma',
    line: 'Warm, encouraging, patient, and nurturing',
    note: 'Creates emotional connection with warmth and patience',
  },
  {
    value: 'scientist',
    label: 'Scientist',
    line: 'Analytical, curious, explains concepts deeply',
    note: 'Focuses on deep understanding and analytical thinking',
  },
];

const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : fallback;

interface Props {
  userId: string;
  userType: 'teacher' | 'student';
  onSave?: () => void;
}

function Section({
  icon,
  title,
  description,
  children,
}: {
  icon: ReactNode;
  title: string;
  description: string;
  children: ReactNode;
}) {
  return (
    <Card className="gap-4">
      <CardHeader>
        <CardTitle className="flex items-center gap-2 text-base">
          {icon}
          {title}
        </CardTitle>
        <CardDescription>{description}</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">{children}</CardContent>
    </Card>
  );
}

/** The AI configuration of one account: provider and model, speech, research and mentor persona. */
export function AISettings({ userId, userType, onSave }: Props) {
  const [settings, setSettings] = useState<AISettingsData>(DEFAULT_AI_SETTINGS);
  const [models, setModels] = useState<AIModel[]>([]);
  const [voices, setVoices] = useState<AIModel[]>([]);
  const [sttModels, setSttModels] = useState<AIModel[]>([]);
  const [loading, setLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');

  useEffect(() => {
    let current = true;
    loadAISettings(userId)
      .then((saved) => {
        if (current && saved) setSettings(saved);
      })
      .catch((failure: unknown) => console.error('Failed to load AI settings:', failure));
    return () => {
      current = false;
    };
  }, [userId]);

  const set = <K extends keyof AISettingsData>(key: K, value: AISettingsData[K]) =>
    setSettings((previous) => ({ ...previous, [key]: value }));

  const refreshModels = async () => {
    setLoading(true);
    setError('');
    try {
      setModels(
        await listAIModels({
          provider: settings.provider,
          apiKey: settings.apiKey,
          baseUrl: settings.baseUrl,
        }),
      );
    } catch (failure) {
      setError(messageOf(failure, 'Failed to fetch models'));
    } finally {
      setLoading(false);
    }
  };

  const loadVoices = () => {
    if (!('speechSynthesis' in window)) return;
    setVoices(
      window.speechSynthesis
        .getVoices()
        .map((voice) => ({ id: voice.name, name: voice.name, provider: 'web' })),
    );
  };

  const save = async () => {
    setSaving(true);
    setError('');
    try {
      await saveAISettings(userId, settings);
      onSave?.();
    } catch (failure) {
      setError(messageOf(failure, 'Failed to save settings'));
    } finally {
      setSaving(false);
    }
  };

  return (
    // A grid item of the dialog: min-w-0 lets it shrink to a phone-wide dialog.
    <div className="min-w-0 space-y-4" data-testid="ai-settings">
      <Section
        icon={<Bot aria-hidden="true" className="size-4" />}
        title="AI Model Settings"
        description={`Configure your AI provider and model for ${userType === 'teacher' ? 'teaching' : 'learning'} assistance.`}
      >
        <SelectField
          id="ai-provider"
          label="AI Provider"
          placeholder="Select provider"
          value={settings.provider}
          onChange={(value) => set('provider', value)}
          options={PROVIDERS}
        />
        <FormField id="ai-base-url" label="API Base URL">
          <Input
            placeholder={DEFAULT_BASE_URL}
            value={settings.baseUrl ?? ''}
            onChange={(event) => set('baseUrl', event.target.value)}
          />
        </FormField>
        <FormField id="ai-api-key" label="API Key">
          <Input
            type="password"
            autoComplete="off"
            placeholder="Enter your API key"
            value={settings.apiKey ?? ''}
            onChange={(event) => set('apiKey', event.target.value)}
          />
        </FormField>
        <Button
          variant="outline"
          onClick={() => void refreshModels()}
          disabled={loading || !settings.apiKey}
        >
          {loading ? <Loader2 className="animate-spin" /> : <RefreshCw />}
          Refresh Models
        </Button>
        {models.length > 0 && (
          <SelectField
            id="ai-model"
            label="Select Model"
            placeholder="Select a model"
            value={settings.model}
            onChange={(value) => set('model', value)}
            options={models.map((m) => ({ value: m.id, label: `${m.name} (${m.provider})` }))}
          />
        )}
      </Section>

      <Section
        icon={<Volume2 aria-hidden="true" className="size-4" />}
        title="Text-to-Speech (TTS) Settings"
        description="Configure voice synthesis for audio output."
      >
        <SwitchField
          id="ai-tts"
          label="Enable Web TTS"
          checked={!!settings.enableWebTTS}
          onChange={(on) => set('enableWebTTS', on)}
        />
        {settings.enableWebTTS && (
          <>
            <SelectField
              id="ai-tts-provider"
              label="TTS Provider"
              value={settings.ttsProvider}
              onChange={(value) => set('ttsProvider', value)}
              options={TTS_PROVIDERS}
            />
            <Button
              variant="outline"
              onClick={loadVoices}
              disabled={settings.ttsProvider !== 'web'}
            >
              Load Voices
            </Button>
            {voices.length > 0 && (
              <SelectField
                id="ai-tts-voice"
                label="TTS Voice/Model"
                placeholder="Select voice"
                value={settings.ttsModel}
                onChange={(value) => set('ttsModel', value)}
                options={voices.map((v) => ({ value: v.id, label: v.name }))}
              />
            )}
          </>
        )}
      </Section>

      <Section
        icon={<Mic aria-hidden="true" className="size-4" />}
        title="Speech-to-Text (STT) Settings"
        description="Configure speech recognition for audio input."
      >
        <SwitchField
          id="ai-stt"
          label="Enable Web STT"
          checked={!!settings.enableWebSTT}
          onChange={(on) => set('enableWebSTT', on)}
        />
        {settings.enableWebSTT && (
          <>
            <SelectField
              id="ai-stt-provider"
              label="STT Provider"
              value={settings.sttProvider}
              onChange={(value) => set('sttProvider', value)}
              options={STT_PROVIDERS}
            />
            <Button
              variant="outline"
              onClick={() =>
                setSttModels([
                  { id: 'web-default', name: 'Web Speech Recognition', provider: 'web' },
                ])
              }
              disabled={settings.sttProvider !== 'web'}
            >
              Load Models
            </Button>
            {sttModels.length > 0 && (
              <SelectField
                id="ai-stt-model"
                label="STT Model"
                placeholder="Select model"
                value={settings.sttModel}
                onChange={(value) => set('sttModel', value)}
                options={sttModels.map((m) => ({ value: m.id, label: m.name }))}
              />
            )}
          </>
        )}
      </Section>

      <Section
        icon={<Search aria-hidden="true" className="size-4" />}
        title="Internet Research & Content Generation"
        description="Enable AI-powered internet research and automatic content generation for personalized learning materials."
      >
        <SwitchField
          id="ai-research"
          label="Enable Internet Research"
          checked={!!settings.enableInternetSearch}
          onChange={(on) => set('enableInternetSearch', on)}
        />
        <p className="text-sm text-muted-foreground">
          When enabled, the AI searches the internet for educational materials, exercises and
          resources that match the learner&apos;s goals, language, country and education level.
        </p>
        {settings.enableInternetSearch && (
          <>
            <SelectField
              id="ai-search-provider"
              label="Search Provider"
              value={settings.searchProvider}
              onChange={(value) => set('searchProvider', value)}
              options={SEARCH_PROVIDERS}
            />
            <FormField id="ai-search-key" label="Search API Key">
              <Input
                type="password"
                autoComplete="off"
                placeholder="Enter your search API key"
                value={settings.searchApiKey ?? ''}
                onChange={(event) => set('searchApiKey', event.target.value)}
              />
            </FormField>
            <div className="grid gap-4 sm:grid-cols-3">
              <SelectField
                id="ai-language"
                label="Language"
                value={settings.userLanguage}
                onChange={(value) => set('userLanguage', value)}
                options={LANGUAGES}
              />
              <SelectField
                id="ai-country"
                label="Country"
                value={settings.userCountry}
                onChange={(value) => set('userCountry', value)}
                options={COUNTRIES}
              />
              <SelectField
                id="ai-level"
                label="Education Level"
                value={settings.educationLevel}
                onChange={(value) => set('educationLevel', value)}
                options={LEVELS}
              />
            </div>
            <div className="rounded-md bg-muted p-3 text-sm">
              <p className="font-medium">Smart Research Features:</p>
              <ul className="mt-1 list-disc pl-5 text-muted-foreground">
                <li>Automatic topic detection and search query generation</li>
                <li>Country-specific educational content filtering</li>
                <li>Curriculum-aligned material selection</li>
                <li>Exercise generation based on found materials</li>
                <li>Integration with your uploaded materials</li>
              </ul>
            </div>
          </>
        )}
      </Section>

      <Section
        icon={<UserRound aria-hidden="true" className="size-4" />}
        title="AI Mentor Persona"
        description="Choose your AI mentor's personality to make learning more engaging and personalized."
      >
        <SelectField
          id="ai-persona"
          label="Mentor Personality"
          placeholder="Select mentor persona"
          value={settings.mentorPersona}
          onChange={(value) => set('mentorPersona', value)}
          options={PERSONAS.map((p) => ({ value: p.value, label: `${p.label} — ${p.line}` }))}
        />
        <div className="rounded-md bg-muted p-3 text-sm">
          <p className="font-medium">Mentor Personas:</p>
          <ul className="mt-1 space-y-1 text-muted-foreground">
            {PERSONAS.map((p) => (
              <li key={p.value}>
                <span className="font-medium text-foreground">{p.label}:</span> {p.note}
              </li>
            ))}
          </ul>
          <p className="mt-2 text-muted-foreground">
            Your mentor&apos;s personality will influence how the AI communicates and guides your
            learning journey.
          </p>
        </div>
      </Section>

      <DialogActions
        cancelText={null}
        submitText="Save Settings"
        pending={saving}
        onSubmit={() => void save()}
        error={error}
      />
    </div>
  );
}
