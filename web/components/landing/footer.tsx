import { GitBranch, Heart, Mail, Share2 } from 'lucide-react';
import { Link } from 'react-router';
import { Button } from '@/components/ui/button';

const COLUMNS = [
  {
    title: 'Produkt',
    links: [
      { label: 'Funkcije', to: '/features' },
      { label: 'Cenik', to: '/pricing' },
      { label: 'Demo', to: '/demo' },
      { label: 'API', to: '/api' },
    ],
  },
  {
    title: 'Podpora',
    links: [
      { label: 'Pomoč', to: '/help' },
      { label: 'Kontakt', to: '/contact' },
      { label: 'Zasebnost', to: '/privacy' },
      { label: 'Pogoji uporabe', to: '/terms' },
    ],
  },
];

const SOCIAL = [
  { icon: GitBranch, label: 'Izvorna koda' },
  { icon: Share2, label: 'Družbeno omrežje' },
  { icon: Mail, label: 'E-pošta' },
];

export function Footer() {
  return (
    <footer className="bg-slate-950 px-4 pt-16 pb-8 text-slate-300">
      <div className="mx-auto grid max-w-6xl gap-10 md:grid-cols-4">
        <div className="md:col-span-2">
          <div className="flex items-center gap-2">
            <span className="flex size-9 items-center justify-center rounded-lg bg-gradient-to-br from-indigo-500 to-purple-600 text-sm font-bold text-white">
              AI
            </span>
            <span className="text-lg font-semibold text-white">Learning Kestrin</span>
          </div>
          <p className="mt-4 max-w-md text-sm leading-relaxed text-slate-400">
            vaš mojster učenja, ki se prilagaja vam. Revolucioniramo izobraževanje z najsodobnejšo
            AI tehnologijo in dokazanimi pedagoškimi metodami.
          </p>
          <div className="mt-6 flex gap-2">
            {SOCIAL.map(({ icon: Icon, label }) => (
              <Button
                key={label}
                type="button"
                variant="ghost"
                size="icon"
                aria-label={label}
                className="text-slate-300 hover:bg-white/10 hover:text-white dark:hover:bg-white/10"
              >
                <Icon aria-hidden="true" />
              </Button>
            ))}
          </div>
        </div>
        {COLUMNS.map((column) => (
          <nav key={column.title} aria-label={column.title}>
            <h2 className="mb-4 font-semibold text-white">{column.title}</h2>
            <ul className="space-y-2 text-sm">
              {column.links.map((link) => (
                <li key={link.to}>
                  <Link to={link.to} className="text-slate-400 transition-colors hover:text-white">
                    {link.label}
                  </Link>
                </li>
              ))}
            </ul>
          </nav>
        ))}
      </div>
      <p className="mx-auto mt-12 flex max-w-6xl items-center justify-center gap-1.5 border-t border-white/10 pt-8 text-sm text-slate-400">
        Narejeno z
        <Heart role="img" aria-label="ljubeznijo" className="size-4 fill-red-500 text-red-500" />
        za boljšo izobrazbo
      </p>
    </footer>
  );
}
