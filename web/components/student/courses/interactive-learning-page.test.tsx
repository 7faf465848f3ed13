import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { InteractiveLearningPage } from '@/components/student/courses/interactive-learning-page';
import { buildLearningRequest } from '@/components/student/courses/learning-request';
import { json, mockFetch, type RecordedRequest } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';

const SESSION = {
  user: { id: 'u1', name: 'Lara', email: 'lara@example.com', role: 'STUDENT' },
  expires: '2099-01-01T00:00:00.000Z',
};
const ENROLLMENTS = [
  {
    id: 'e1',
    course: { id: 'c1', title: 'Biologija', description: '' },
    enrolledAt: '',
    status: 'active',
  },
];
const MATERIALS = [
  { id: 'm1', title: 'Celica', type: 'text', content: 'Celica je osnovna enota življenja.' },
];

function serve(answer: (request: RecordedRequest) => Promise<Response>) {
  return mockFetch({
    'GET /api/auth/session': () => json(SESSION),
    'GET /api/enrollments': () => json(ENROLLMENTS),
    'GET /api/materials?courseId=c1': () => json(MATERIALS),
    'POST /api/ai/query': answer,
  });
}

describe('the material page', () => {
  it('phrases the request from persona and mode around the question', () => {
    expect(buildLearningRequest('scientist', 'summary', 'Kaj je jedro?')).toBe(
      '(Odgovarjaj kot znanstvenik, ki uporablja natančne in strokovne razlage.) Naredi povzetek: Kaj je jedro?',
    );
  });

  it('sends the question naming its material and keeps answers under their questions', async () => {
    const pending: ((response: Response) => void)[] = [];
    const { requests } = serve(() => new Promise((resolve) => pending.push(resolve)));
    renderPage(
      <InteractiveLearningPage courseId="c1" materialId="m1" />,
      '/dashboard/student/courses/c1/materials/m1',
    );
    const input = await screen.findByPlaceholderText('Vprašajte AI o tem gradivu...');
    fireEvent.click(screen.getByRole('button', { name: 'Povzetek' }));
    for (const question of ['Prvo vprašanje', 'Drugo vprašanje']) {
      fireEvent.change(input, { target: { value: question } });
      fireEvent.submit(input.closest('form') as HTMLFormElement);
    }
    fireEvent.change(input, { target: { value: '   ' } });
    expect(screen.getByRole('button', { name: 'Vprašaj' })).toBeDisabled();

    const sent = requests.filter((r) => r.url === '/api/ai/query');
    expect(sent).toHaveLength(2);
    expect(JSON.parse(String(sent[0]?.body))).toEqual({
      query:
        '(Odgovarjaj kot prijazna babica, ki spodbuja in razlaga preprosto.) Naredi povzetek: Prvo vprašanje',
      materialId: 'm1',
    });
    // The second answer arrives first, the first one fails.
    pending[1]?.(json({ result: 'Odgovor na drugo' }));
    pending[0]?.(new Response('not json', { status: 502 }));
    const conversation = await screen.findByTestId('learning-conversation');
    await within(conversation).findByText('Napaka pri komunikaciji z AI');
    const texts = within(conversation)
      .getAllByTestId('chat-message')
      .map((bubble) => bubble.querySelector('p')?.textContent);
    expect(texts).toEqual([
      'Prvo vprašanje',
      'Napaka pri komunikaciji z AI',
      'Drugo vprašanje',
      'Odgovor na drugo',
    ]);
  });

  it('shows the picker for a material that is not among the course materials', async () => {
    serve(async () => json({}));
    renderPage(<InteractiveLearningPage courseId="c1" materialId="zz" />, '/x');
    await screen.findByText('Izberite gradivo za učenje:');
    fireEvent.click(screen.getByRole('button', { name: 'Celica' }));
    expect(await screen.findByText('Celica je osnovna enota življenja.')).toBeInTheDocument();
  });
});
