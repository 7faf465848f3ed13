import {
  ArrowRight,
  Bot,
  ChartLine,
  Clock,
  GraduationCap,
  type LucideIcon,
  School,
  Sparkles,
  Target,
  TrendingUp,
  Upload,
  Users,
} from 'lucide-react';
import { Link } from 'react-router';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { cn } from '@/lib/utils';

interface Point {
  icon: LucideIcon;
  title: string;
  text: string;
}

interface AudienceCard {
  title: string;
  subtitle: string;
  icon: LucideIcon;
  points: Point[];
  button: string;
  to: string;
  accent: string;
}

const CARDS: AudienceCard[] = [
  {
    title: 'Za učence',
    subtitle: 'Dosežite boljše rezultate z osebnim AI tutorjem',
    icon: GraduationCap,
    points: [
      {
        icon: TrendingUp,
        title: 'Boljše ocene',
        text: 'Povprečno izboljšanje za 1-2 stopnji z prilagojenim učenjem',
      },
      {
        icon: Sparkles,
        title: 'Prilagojeno učenje',
        text: 'AI se prilagaja vašemu stilu in tempu učenja',
      },
      {
        icon: Upload,
        title: 'Samostojno učenje',
        text: 'Naložite svoja gradiva in Kestrin ustvari učne načrte',
      },
      {
        icon: ChartLine,
        title: 'Sledenje napredku',
        text: 'Vizualizacije in grafi vašega učnega napredka',
      },
    ],
    button: 'Začni učiti zdaj',
    to: '/register',
    accent: 'from-indigo-500 to-blue-600',
  },
  {
    title: 'Za učitelje',
    subtitle: 'Revolucionirajte svoje poučevanje z AI pomočjo',
    icon: School,
    points: [
      {
        icon: Clock,
        title: 'Manj administracije',
        text: 'Avtomatizirajte rutinska opravila in se osredotočite na učenje',
      },
      {
        icon: Users,
        title: 'Boljša vključenost',
        text: 'Prilagojeno učenje poveča motivacijo in rezultate učencev',
      },
      {
        icon: Target,
        title: 'Natančno sledenje',
        text: 'Podrobni vpogledi v napredek vsakega učenca',
      },
      {
        icon: Bot,
        title: 'AI pomoč',
        text: 'Inteligentne predloge za načrtovanje in intervencije',
      },
    ],
    button: 'Začni poučevati',
    to: '/dashboard/teacher',
    accent: 'from-purple-500 to-fuchsia-600',
  },
];

export function ValueProposition() {
  return (
    <section className="bg-background px-4 py-20 sm:py-24">
      <div className="mx-auto max-w-6xl">
        <div className="mx-auto mb-14 max-w-3xl text-center">
          <h2 className="text-3xl font-bold tracking-tight sm:text-4xl">
            Kdo lahko uporablja AI Learning Kestrin?
          </h2>
          <p className="mt-4 text-lg text-muted-foreground">
            Platforma, ki služi tako učencem kot učiteljem z revolucionarnim pristopom k učenju
          </p>
        </div>
        <div className="grid gap-8 md:grid-cols-2">
          {CARDS.map((card) => (
            <Card key={card.title} className="overflow-hidden pt-0 shadow-lg">
              <div className={cn('h-2 bg-gradient-to-r', card.accent)} />
              <CardHeader>
                <span
                  className={cn(
                    'mb-2 flex size-12 items-center justify-center rounded-xl bg-gradient-to-br text-white',
                    card.accent,
                  )}
                >
                  <card.icon aria-hidden="true" className="size-6" />
                </span>
                <CardTitle className="text-2xl">{card.title}</CardTitle>
                <CardDescription className="text-base">{card.subtitle}</CardDescription>
              </CardHeader>
              <CardContent className="flex flex-1 flex-col">
                <ul className="mb-8 space-y-5">
                  {card.points.map((point) => (
                    <li key={point.title} className="flex gap-3">
                      <span className="mt-0.5 flex size-9 shrink-0 items-center justify-center rounded-lg bg-primary/10 text-primary">
                        <point.icon aria-hidden="true" className="size-5" />
                      </span>
                      <div>
                        <h3 className="font-semibold">{point.title}</h3>
                        <p className="text-sm text-muted-foreground">{point.text}</p>
                      </div>
                    </li>
                  ))}
                </ul>
                <Button
                  asChild
                  size="lg"
                  className={cn('mt-auto w-full bg-gradient-to-r text-white', card.accent)}
                >
                  <Link to={card.to}>
                    {card.button}
                    <ArrowRight aria-hidden="true" />
                  </Link>
                </Button>
              </CardContent>
            </Card>
          ))}
        </div>
      </div>
    </section>
  );
}
