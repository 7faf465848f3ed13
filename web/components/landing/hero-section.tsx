import { ChevronDown } from 'lucide-react';
import { Link } from 'react-router';
import { KestrinAvatar } from '@/components/landing/kestrin-avatar';
import { Button } from '@/components/ui/button';

const INDICATORS = [
  { label: 'Brezplačna preizkusna različica', dot: 'bg-green-400' },
  { label: '10.000+ zadovoljnih učencev', dot: 'bg-cyan-300' },
  { label: 'Podprto z AI tehnologijo', dot: 'bg-purple-300' },
];

export function HeroSection() {
  return (
    <section
      aria-label="AI Learning Kestrin hero section"
      className="relative flex min-h-screen flex-col items-center justify-center overflow-hidden bg-gradient-to-br from-slate-950 via-indigo-950 to-purple-950 px-4 py-20 text-center text-white"
    >
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -top-40 -left-40 size-96 rounded-full bg-indigo-600/30 blur-3xl"
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -right-40 -bottom-40 size-96 rounded-full bg-purple-600/30 blur-3xl"
      />
      <div className="relative z-10 flex max-w-4xl flex-col items-center">
        <KestrinAvatar className="mb-10" />
        <h1 className="text-5xl font-extrabold tracking-tight sm:text-7xl">
          AI Learning
          <span className="block bg-gradient-to-r from-cyan-300 via-indigo-300 to-purple-300 bg-clip-text text-transparent">
            Kestrin
          </span>
        </h1>
        <p className="mt-6 text-xl font-medium text-indigo-100 sm:text-2xl">
          vaš mojster učenja, ki se prilagaja vam
        </p>
        <p className="mt-4 max-w-2xl text-base text-slate-300 sm:text-lg">
          Osebni AI mentor, ki vas vodi do znanja z interaktivnim učenjem, prilagojenim vašemu tempu
          in slogu učenja.
        </p>
        <div className="mt-10 flex w-full flex-col gap-4 sm:w-auto sm:flex-row">
          <Button
            asChild
            size="lg"
            className="bg-gradient-to-r from-indigo-500 to-purple-600 text-white shadow-lg shadow-indigo-500/30 hover:from-indigo-400 hover:to-purple-500"
          >
            <Link to="/login">Začnite brezplačno</Link>
          </Button>
          <Button
            asChild
            size="lg"
            variant="outline"
            className="border-white/40 bg-white/5 text-white hover:bg-white/15 hover:text-white dark:bg-white/5"
          >
            <Link to="/login">Za učitelje</Link>
          </Button>
        </div>
        <ul className="mt-10 flex flex-col items-center gap-3 text-sm text-slate-200 sm:flex-row sm:gap-8">
          {INDICATORS.map(({ label, dot }) => (
            <li key={label} className="flex items-center gap-2">
              <span aria-hidden="true" className={`size-2 animate-pulse rounded-full ${dot}`} />
              {label}
            </li>
          ))}
        </ul>
      </div>
      <ChevronDown
        aria-hidden="true"
        className="absolute bottom-6 left-1/2 size-7 -translate-x-1/2 animate-bounce text-white/60"
      />
    </section>
  );
}
