import { render, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { MemoryRouter } from 'react-router';
import LandingPage from '@/app/landing/page';
import { SessionProvider } from '@/components/session-provider';
import { json, mockFetch } from '@/test/fetch-mock';

/** A visitor without a session (the page shows while the session is still being read). */
function renderLanding() {
  mockFetch({ 'GET /api/auth/session': () => json(null) });
  return render(
    <MemoryRouter>
      <SessionProvider>
        <LandingPage />
      </SessionProvider>
    </MemoryRouter>,
  );
}

const hrefOf = (name: string) => screen.getByRole('link', { name }).getAttribute('href');

describe('LandingPage', () => {
  it('has its five sections in order', () => {
    renderLanding();
    const headings = screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
    expect(headings.slice(0, 4)).toEqual([
      'Kdo lahko uporablja AI Learning Kestrin?',
      'Kaj naredi AI Learning Kestrin posebnega?',
      'Dokazana učinkovitost',
      'Kaj pravijo naši uporabniki',
    ]);
    expect(screen.getByRole('contentinfo')).toHaveTextContent('Narejeno zza boljšo izobrazbo');
  });

  it('leads visitors to the right pages', () => {
    renderLanding();
    expect(hrefOf('Začnite brezplačno')).toBe('/login');
    expect(hrefOf('Za učitelje')).toBe('/login');
    expect(hrefOf('Začni učiti zdaj')).toBe('/register');
    expect(hrefOf('Začni poučevati')).toBe('/dashboard/teacher');
    const footerLinks = within(screen.getByRole('contentinfo'))
      .getAllByRole('link')
      .map((link) => [link.textContent, link.getAttribute('href')]);
    expect(footerLinks).toEqual([
      ['Funkcije', '/features'],
      ['Cenik', '/pricing'],
      ['Demo', '/demo'],
      ['API', '/api'],
      ['Pomoč', '/help'],
      ['Kontakt', '/contact'],
      ['Zasebnost', '/privacy'],
      ['Pogoji uporabe', '/terms'],
    ]);
  });

  it('shows six features and three quoted testimonials', () => {
    renderLanding();
    for (const badge of ['AI-powered', 'Adaptive', 'Analytics', 'Smart', 'Focused', 'Social']) {
      expect(screen.getByText(badge)).toBeInTheDocument();
    }
    const quotes = document.querySelectorAll('blockquote');
    expect(quotes).toHaveLength(3);
    expect(quotes[0]?.textContent).toBe(
      '\u201c"Kestrin mi pomaga razumeti matematiko bolje kot katerikoli učitelj. Prilagaja se mojim potrebam in nikoli ne obupam več."\u201d',
    );
    for (const badge of ['🔒 GDPR Compliant', '🛡️ SSL Encrypted', '⭐ 4.9/5 Rating']) {
      expect(screen.getByText(badge)).toBeInTheDocument();
    }
  });
});
