import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { PlagiarismDetectorSection } from '@/components/teacher/plagiarism-detector-section';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

beforeEach(stubResizeObserver);

function server(stored: Response | (() => Response)) {
  return mockFetch({
    'GET /api/auth/session': () => json(null),
    'GET /api/csrf/token': () => json({ csrfToken: 'tok' }),
    'GET /api/teacher/plagiarism-settings': typeof stored === 'function' ? stored : () => stored,
    'PUT /api/teacher/plagiarism-settings': (request) => json(JSON.parse(String(request.body))),
  });
}

const summary = () => screen.findByTestId('detection-settings');

describe('PlagiarismDetectorSection', () => {
  it('summarises the defaults when nothing is stored, and says so when they could not be read', async () => {
    server(text('boom', 500));
    renderPage(<PlagiarismDetectorSection />);
    const card = await summary();
    expect(within(card).getByText('High (75%)')).toBeInTheDocument();
    expect(within(card).getByText('Below 60% originality')).toBeInTheDocument();
    expect(within(card).getByRole('alert')).toBeInTheDocument();
  });

  it('shows the saved settings, and a saved empty threshold as 0', async () => {
    const fetch = server(() =>
      json({
        sensitivity: 30,
        checkAcademic: true,
        checkWeb: false,
        checkSubmissions: true,
        autoFlagThreshold: 45,
      }),
    );
    renderPage(<PlagiarismDetectorSection />);
    const card = await summary();
    expect(within(card).getByText('Low (30%)')).toBeInTheDocument();
    expect(within(card).getByText('Below 45% originality')).toBeInTheDocument();
    expect(within(card).getAllByLabelText('off')).toHaveLength(1);

    fireEvent.click(screen.getByRole('button', { name: 'Settings' }));
    const dialog = await screen.findByRole('dialog');
    const threshold = within(dialog).getByLabelText('Auto-flag threshold (originality %)');
    expect(threshold).toHaveValue(45);
    fireEvent.change(threshold, { target: { value: '' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    const put = fetch.requests.find((r) => r.method === 'PUT');
    expect(JSON.parse(String(put?.body))).toEqual({
      sensitivity: 30,
      checkAcademic: true,
      checkWeb: false,
      checkSubmissions: true,
      autoFlagThreshold: 0,
    });
    expect(await within(await summary()).findByText('Below 0% originality')).toBeInTheDocument();
  });

  it('says that checking is not available instead of pretending to run', async () => {
    server(json({}));
    renderPage(<PlagiarismDetectorSection />);
    const [, textCheck] = await screen.findAllByRole('button', { name: 'Check for Plagiarism' });
    expect(textCheck).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Text to Check'), { target: { value: 'Besedilo' } });
    fireEvent.click(textCheck as HTMLElement);
    expect(screen.getByRole('status')).toHaveTextContent('not available');
  });
});
