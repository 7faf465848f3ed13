import { fireEvent, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ParentsPortalSection } from '@/components/teacher/parents-portal-section';
import { json, mockFetch, text } from '@/test/fetch-mock';
import { renderPage } from '@/test/render';
import { stubResizeObserver } from '@/test/resize-observer';

beforeEach(stubResizeObserver);

const LINK = {
  id: 'l1',
  studentId: 's1',
  token: 'abc123',
  expiresAt: '2026-12-19T10:00:00.000Z',
  createdAt: '2026-12-16T10:00:00.000Z',
};

describe('ParentsPortalSection', () => {
  it('lists a link without a student name by its student id, opening the observer page on this origin', async () => {
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/students': () => json([]),
      'GET /api/teacher/observer-links': () => json([LINK]),
    });
    renderPage(<ParentsPortalSection />);
    const row = (await screen.findByText('s1')).closest('li') as HTMLElement;
    expect(within(row).getByRole('link', { name: 'Open Link' })).toHaveAttribute(
      'href',
      '/parent/observer?studentId=s1&token=abc123',
    );
    expect(within(row).getByText('Active')).toBeInTheDocument();
  });

  it('says the list failed instead of showing it empty', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/students': () => json([]),
      'GET /api/teacher/observer-links': () => text('boom', 500),
    });
    renderPage(<ParentsPortalSection />);
    expect(await screen.findByText('The active links could not be loaded.')).toBeInTheDocument();
    expect(screen.queryByText('No parent has access at the moment.')).not.toBeInTheDocument();
    expect(console.error).toHaveBeenCalledWith('Failed to fetch observer links');
  });

  it('asks for a student before sending anything', async () => {
    const alert = vi.spyOn(window, 'alert').mockImplementation(() => {});
    const server = mockFetch({
      'GET /api/auth/session': () => json(null),
      'GET /api/students': () => json([]),
      'GET /api/teacher/observer-links': () => json([]),
    });
    renderPage(<ParentsPortalSection />);
    fireEvent.click(screen.getByRole('button', { name: 'Invite Parent' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Send Invitation' }));
    expect(alert).toHaveBeenCalledWith('Please select a student first');
    expect(server.paths()).not.toContain('POST /api/parent/observer/create');
  });
});
