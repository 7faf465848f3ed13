import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AIChatHistory } from '@/components/ai/ai-chat-history';
import { AIChatInterface } from '@/components/ai/ai-chat-interface';
import { AIQueryStreamingClient } from '@/components/ai/ai-query-streaming-client';
import { json, mockFetch } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const STORED = [
  { id: 'm1', role: 'user', content: 'Kaj je mitoza?', createdAt: '2025-12-14T10:00:00.000Z' },
  {
    id: 'm2',
    role: 'assistant',
    content: 'Delitev <b>celice</b> na dve hčerinski.',
    createdAt: '2025-12-14T10:00:05.000Z',
  },
];

/** A body that yields `text` and then breaks off. */
function brokenOff(text: string) {
  let sent = false;
  return new Response(
    new ReadableStream<Uint8Array>({
      pull(controller) {
        if (sent) return controller.error(new TypeError('network error'));
        sent = true;
        controller.enqueue(new TextEncoder().encode(text));
      },
    }),
  );
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('AIQueryStreamingClient', () => {
  it('keeps and stores an answer that broke off, and shows why', async () => {
    const { requests } = mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/ai/chat': () => json({ messages: [], total: 0 }),
      'POST /api/ai/chat': () => json({}, 201),
    });
    const onQuery = vi.fn(async () => brokenOff('Mitoza je'));
    renderPage(<AIQueryStreamingClient onQuery={onQuery} placeholder="Vprašajte..." />);
    const box = await screen.findByPlaceholderText('Vprašajte...');
    fireEvent.change(box, { target: { value: '  Kaj je mitoza?  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji' }));

    await screen.findByText('Napaka: network error');
    expect(onQuery).toHaveBeenCalledWith('  Kaj je mitoza?  ');
    const list = screen.getByText('Zgodovina sporočil').parentElement as HTMLElement;
    expect(within(list).getByText('Kaj je mitoza?')).toBeInTheDocument();
    expect(within(list).getByText('Mitoza je')).toBeInTheDocument();
    await waitFor(() =>
      expect(
        requests.filter((r) => r.method === 'POST').map((r) => JSON.parse(String(r.body))),
      ).toEqual([
        { role: 'user', content: 'Kaj je mitoza?' },
        { role: 'assistant', content: 'Mitoza je' },
      ]),
    );
    expect(localStorage.getItem('ai-new-conversation')).toBe('false');
  });

  it('keeps a question as a draft of its user, and gives back one that got no answer', async () => {
    sessionStorage.clear();
    mockFetch({
      'GET /api/auth/session': () =>
        json({
          user: { id: 'u1', email: 'a@example.com', name: 'A', image: null, role: 'STUDENT' },
          expires: '2030-01-01T00:00:00.000Z',
        }),
      'GET /api/ai/chat': () => json({ messages: [], total: 0 }),
      'POST /api/ai/chat': () => json({}, 201),
    });
    const onQuery = vi.fn(async () => json({ error: 'Unauthorized' }, 401));
    const first = renderPage(
      <AIQueryStreamingClient onQuery={onQuery} placeholder="Vprašajte..." />,
    );
    fireEvent.change(await screen.findByPlaceholderText('Vprašajte...'), {
      target: { value: 'Kaj je osmoza?' },
    });
    await waitFor(() =>
      expect(sessionStorage.getItem('draft:u1:ai-question')).toBe('"Kaj je osmoza?"'),
    );
    // The page goes (an ended session) and comes back: the question is there again.
    first.unmount();
    renderPage(<AIQueryStreamingClient onQuery={onQuery} placeholder="Vprašajte..." />);
    const box = await screen.findByDisplayValue('Kaj je osmoza?');
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji' }));
    await waitFor(() => expect(onQuery).toHaveBeenCalledWith('Kaj je osmoza?'));
    // Refused: no answer came, so the question is back in the box to be asked again.
    await waitFor(() => expect(box).toHaveValue('Kaj je osmoza?'));
    expect(sessionStorage.getItem('draft:u1:ai-question')).toBe('"Kaj je osmoza?"');
  });

  it('sends nothing for blank input', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/ai/chat': () => json({ messages: STORED, total: 2 }),
    });
    const onQuery = vi.fn();
    renderPage(<AIQueryStreamingClient onQuery={onQuery} />);
    fireEvent.change(await screen.findByPlaceholderText('Vnesite vprašanje...'), {
      target: { value: '   ' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji' }));
    expect(onQuery).not.toHaveBeenCalled();
    // Stored markup stays text.
    expect(screen.getByText('Delitev <b>celice</b> na dve hčerinski.')).toBeInTheDocument();
  });
});

describe('AIChatHistory', () => {
  it('finds the conversation by what only the assistant said', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/ai/chat': () => json({ messages: STORED, total: 2 }),
    });
    renderPage(<AIChatHistory />);
    await screen.findByText('Vsi AI pogovori');
    expect(screen.getByText('2 sporočil')).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText('Iščite pogovore...'), {
      target: { value: 'HČERINSKI' },
    });
    expect(screen.getByText('Kaj je mitoza?')).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText('Iščite pogovore...'), {
      target: { value: 'fotosinteza' },
    });
    expect(screen.queryByText('Vsi AI pogovori')).toBeNull();
  });

  it('deletes only after confirmation and says so when the delete fails', async () => {
    localStorage.setItem('ai-new-conversation', 'true');
    let deleteStatus = 500;
    const { paths } = mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/ai/chat': () => json({ messages: STORED, total: 2 }),
      'DELETE /api/ai/chat': () => json({ success: true, deletedCount: 2 }, deleteStatus),
    });
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    renderPage(<AIChatHistory />);
    fireEvent.click(await screen.findByRole('button', { name: 'Izbriši vse' }));
    expect(paths()).not.toContain('DELETE /api/ai/chat');

    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByRole('button', { name: 'Izbriši vse' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Napaka pri brisanju zgodovine.'));
    expect(screen.getByText('Vsi AI pogovori')).toBeInTheDocument();

    deleteStatus = 200;
    fireEvent.click(screen.getByRole('button', { name: 'Izbriši vse' }));
    await screen.findByText('Še nimate shranjenih pogovorov');
    expect(localStorage.getItem('ai-new-conversation')).toBeNull();
  });
});

describe('AIChatInterface', () => {
  const TAGS = { models: [{ name: 'llama2:latest', size: 1, digest: 'd', details: {} }] };

  it('says in plain words when no AI service answers, and keeps what the user typed', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'POST /api/ai/chat': () => json({ error: 'Internal server error' }, 500),
    });
    renderPage(<AIChatInterface />, '/ai-chat');
    const notice = await screen.findByTestId('ai-unavailable');
    expect(notice).toHaveTextContent('Nobena AI storitev ni dosegljiva');
    expect(notice).toHaveTextContent('OLLAMA_BASE_URL');
    fireEvent.change(screen.getByPlaceholderText('Vnesite sporočilo...'), {
      target: { value: 'Kaj je atom?' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji' }));
    await screen.findByText('AI chat failed: 500');
    expect(screen.getByText('Kaj je atom?', { selector: 'p' })).toBeInTheDocument();
    // It got no reply: the text is back in the input, to be sent again.
    expect(screen.getByPlaceholderText('Vnesite sporočilo...')).toHaveValue('Kaj je atom?');
    expect(screen.getByTestId('ai-unavailable')).toBeInTheDocument();
  });

  it('shows no notice while the model answers', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/ai/ollama/api/tags': () => json(TAGS),
      'POST /api/ai/chat': () => json({ response: 'Atom je delec.' }),
    });
    renderPage(<AIChatInterface />, '/ai-chat');
    fireEvent.change(screen.getByPlaceholderText('Vnesite sporočilo...'), {
      target: { value: 'Kaj je atom?' },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji' }));
    await screen.findByText('Atom je delec.');
    expect(screen.queryByTestId('ai-unavailable')).not.toBeInTheDocument();
  });
});
