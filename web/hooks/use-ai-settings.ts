/** A user's AI settings (loaded and saved whole) and the model listing for a provider. */
import { getApiUrl } from '@/lib/desktop-detect';
import { getCSRFToken } from '@/lib/utils';

export interface AISettingsData {
  provider: string;
  apiKey: string;
  baseUrl: string;
  model: string;
  enableWebTTS: boolean;
  enableWebSTT: boolean;
  ttsProvider: string;
  ttsModel: string;
  sttProvider: string;
  sttModel: string;
  enableInternetSearch: boolean;
  searchProvider: string;
  searchApiKey: string;
  userLanguage: string;
  userCountry: string;
  educationLevel: string;
  mentorPersona: string;
}

export interface AIModel {
  id: string;
  name: string;
  provider: string;
}

export const DEFAULT_BASE_URL = 'https://api.openai.com/v1';

export const DEFAULT_AI_SETTINGS: AISettingsData = {
  provider: 'openai',
  apiKey: '',
  baseUrl: DEFAULT_BASE_URL,
  model: '',
  enableWebTTS: false,
  enableWebSTT: false,
  ttsProvider: 'web',
  ttsModel: '',
  sttProvider: 'web',
  sttModel: '',
  enableInternetSearch: false,
  searchProvider: 'serpapi',
  searchApiKey: '',
  userLanguage: 'sl',
  userCountry: 'SI',
  educationLevel: 'secondary',
  mentorPersona: 'friendly-grandma',
};

const settingsPath = (userId: string) =>
  getApiUrl(`/api/users/${encodeURIComponent(userId)}/ai-settings`);

/** The saved settings, or null when the server answers non-2xx. Network failures throw. */
export async function loadAISettings(userId: string): Promise<AISettingsData | null> {
  const response = await fetch(settingsPath(userId), { credentials: 'include' });
  if (!response.ok) return null;
  return (await response.json()) as AISettingsData;
}

async function failure(response: Response, fallback: string): Promise<Error> {
  const body = (await response.json().catch(() => ({}))) as { error?: unknown };
  return new Error(typeof body.error === 'string' && body.error ? body.error : fallback);
}

export async function saveAISettings(userId: string, settings: AISettingsData): Promise<void> {
  const token = await getCSRFToken();
  const response = await fetch(settingsPath(userId), {
    method: 'PUT',
    headers: { 'Content-Type': 'application/json', 'x-csrf-token': token },
    body: JSON.stringify(settings),
    credentials: 'include',
  });
  if (!response.ok) throw await failure(response, 'Failed to save settings');
}

export async function listAIModels(request: {
  provider: string;
  apiKey: string;
  baseUrl: string;
}): Promise<AIModel[]> {
  const token = await getCSRFToken();
  const response = await fetch(getApiUrl('/api/ai/models'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'x-csrf-token': token },
    body: JSON.stringify(request),
    credentials: 'include',
  });
  if (!response.ok) throw await failure(response, 'Failed to fetch models');
  return ((await response.json()) as { models?: AIModel[] }).models ?? [];
}
