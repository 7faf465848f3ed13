import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { AISettings } from '@/components/ai/ai-settings';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SAVED = {
  provider: 'custom',
  apiKey: '********',
  baseUrl: 'https://llm.example.com/v1',
  model: 'tutor-7b',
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
  mentorPersona: 'scientist',
};

describe('AISettings', () => {
  it('refreshes models only with a key, and saves the whole object with the CSRF header', async () => {
    const { requests } = mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/users/u1/ai-settings': () => json({ ...SAVED, apiKey: '' }),
      'GET /api/csrf/token': () => json({ csrfToken: 'tok' }),
      'POST /api/ai/models': () =>
        json({ models: [{ id: 'm-1', name: 'Tutor', provider: 'custom' }] }),
      'PUT /api/users/u1/ai-settings': () => json(SAVED),
    });
    const onSave = vi.fn();
    renderPage(<AISettings userId="u1" userType="teacher" onSave={onSave} />);
    await waitFor(() => expect(screen.getByLabelText('API Base URL')).toHaveValue(SAVED.baseUrl));
    expect(screen.getByText(/for teaching assistance\./)).toBeInTheDocument();
    const refresh = screen.getByRole('button', { name: 'Refresh Models' });
    expect(refresh).toBeDisabled();
    fireEvent.change(screen.getByLabelText('API Key'), { target: { value: 'sk-1' } });
    fireEvent.click(refresh);
    expect(await screen.findByText('Select Model')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    await waitFor(() => expect(onSave).toHaveBeenCalled());
    const put = requests.find((r) => r.method === 'PUT');
    expect(put?.headers.get('x-csrf-token')).toBe('tok');
    expect(JSON.parse(String(put?.body))).toEqual({ ...SAVED, apiKey: 'sk-1' });
  });

  it("shows the server's reason when a save fails and keeps what was typed", async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/users/u1/ai-settings': () => json(SAVED),
      'GET /api/csrf/token': () => json({ csrfToken: 'tok' }),
      'PUT /api/users/u1/ai-settings': () =>
        json({ error: 'The API base URL may not point to this machine or a private network' }, 400),
    });
    const onSave = vi.fn();
    renderPage(<AISettings userId="u1" userType="student" onSave={onSave} />);
    await waitFor(() => expect(screen.getByLabelText('API Key')).toHaveValue('********'));
    fireEvent.change(screen.getByLabelText('API Base URL'), {
      target: { value: 'http://10.0.0.5/v1' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Save Settings' }));
    expect(
      await screen.findByText(
        'The API base URL may not point to this machine or a private network',
      ),
    ).toBeInTheDocument();
    expect(screen.getByLabelText('API Base URL')).toHaveValue('http://10.0.0.5/v1');
    expect(onSave).not.toHaveBeenCalled();
  });
});
