import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { AutomatedNudgesSection } from '@/components/teacher/automated-nudges-section';
import { InterventionHub } from '@/components/teacher/intervention-hub';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

const student = (id: string, name: string, priority: string) => ({
  id,
  name,
  course: 'Kemija',
  issue: 'Zamujene naloge: 1',
  performance: null,
  lastActivity: 'včeraj',
  suggestedAction: 'Pošljite opomnik',
  priority,
});
const STRUGGLING = [student('s1', 'Ana', 'high'), student('s2', 'Bor', 'urgent')];

beforeEach(() => {
  stubResizeObserver();
});

function nudgeServer(send: () => Response = () => json({ success: true }, 201)) {
  return mockFetch({
    'GET /api/auth/session': () => json(null),
    'GET /api/teacher/struggling-students': () => json(STRUGGLING),
    'GET /api/teacher/nudge-templates': () => json([]),
    'POST /api/teacher/send-nudge': send,
  });
}

const openFor = async (name: string) => {
  const card = (await screen.findByText(name)).closest('li') as HTMLElement;
  fireEvent.click(card.querySelector('button') as HTMLButtonElement);
  return screen.findByRole('dialog', { name: `Pošlji Nudge - ${name}` });
};
const message = () => screen.getByLabelText('Sporočilo') as HTMLTextAreaElement;

describe('AutomatedNudgesSection', () => {
  it('shows each priority, and an unknown one as low', async () => {
    nudgeServer();
    renderPage(<AutomatedNudgesSection />);
    expect(await screen.findByText('Visoka prioriteta')).toBeInTheDocument();
    expect(screen.getByText('Nizka prioriteta')).toBeInTheDocument();
    expect(screen.getAllByText('Zadnja aktivnost: včeraj')).toHaveLength(2);
  });

  it('keeps a cancelled text for the same student but never carries it to another', async () => {
    nudgeServer();
    renderPage(<AutomatedNudgesSection />);
    await openFor('Ana');
    fireEvent.change(message(), { target: { value: 'Za Ano' } });
    fireEvent.click(screen.getByRole('button', { name: 'Prekliči' }));
    await openFor('Ana');
    expect(message().value).toBe('Za Ano');
    fireEvent.click(screen.getByRole('button', { name: 'Prekliči' }));
    await openFor('Bor');
    expect(message().value).toBe('');
    expect(screen.getByRole('button', { name: 'Pošlji Nudge' })).toBeDisabled();
  });

  it('sends the text with an empty type and fetches the list again', async () => {
    const fetch = nudgeServer();
    renderPage(<AutomatedNudgesSection />);
    await openFor('Ana');
    fireEvent.change(message(), { target: { value: 'Kar tako naprej!' } });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji Nudge' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const sent = fetch.requests.find((r) => r.url === '/api/teacher/send-nudge');
    expect(JSON.parse(String(sent?.body))).toEqual({
      studentId: 's1',
      message: 'Kar tako naprej!',
      type: '',
    });
    await waitFor(() =>
      expect(fetch.paths().filter((p) => p.endsWith('struggling-students'))).toHaveLength(2),
    );
  });

  it('shows a failed send as a failure and keeps the text', async () => {
    nudgeServer(() => json({ error: 'Forbidden' }, 403));
    renderPage(<AutomatedNudgesSection />);
    await openFor('Ana');
    fireEvent.change(message(), { target: { value: 'Živjo' } });
    fireEvent.click(screen.getByRole('button', { name: 'Pošlji Nudge' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Forbidden');
    expect(message().value).toBe('Živjo');
  });

  it('never shows a failed list as all clear', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/teacher/struggling-students': () => text('boom', 500),
      'GET /api/teacher/nudge-templates': () => json([]),
    });
    renderPage(<AutomatedNudgesSection />);
    expect(await screen.findByRole('alert')).toHaveTextContent('ni bilo mogoče naložiti');
    expect(screen.queryByText(/Vsi učenci dobro napredujejo/)).not.toBeInTheDocument();
  });
});

describe('InterventionHub', () => {
  const radar = (entries: unknown) =>
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/teacher/interventions/risk-radar?courseId=c%201': () =>
        entries instanceof Response ? entries : json(entries),
      'POST /api/teacher/interventions/remedial': () => json({ assigned: 1 }),
    });

  it('names a student by id without a name and shows "-" without a score', async () => {
    const fetch = radar([{ studentId: 'u-7', activityDrop: true }]);
    renderPage(<InterventionHub courseId="c 1" />);
    expect(await screen.findByText('u-7')).toBeInTheDocument();
    expect(screen.getByText('Avg score: - — Activity drop: yes')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Dodeli remedial vsem tveganim' }));
    await waitFor(() =>
      expect(fetch.paths().filter((p) => p.includes('risk-radar'))).toHaveLength(2),
    );
    const posted = fetch.requests.find((r) => r.method === 'POST');
    expect(JSON.parse(String(posted?.body))).toEqual({ courseId: 'c 1' });
  });

  it('offers no all-students button while nobody is at risk, and tells a failure apart', async () => {
    radar([]);
    const { unmount } = renderPage(<InterventionHub courseId="c 1" />);
    expect(await screen.findByText('Ni zaznanih tveganih učencev.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Dodeli remedial vsem tveganim' })).toBeNull();
    unmount();

    radar(text('boom', 500));
    renderPage(<InterventionHub courseId="c 1" />);
    expect(await screen.findByRole('alert')).toBeInTheDocument();
    expect(screen.queryByText('Ni zaznanih tveganih učencev.')).toBeNull();
  });
});
