import {
  BarChart3,
  Brain,
  Crosshair,
  type LucideIcon,
  Sparkles,
  Upload,
  Users,
  ListChecks,
} from 'lucide-react';
import { Badge } from '@/components/ui/badge';
import { Card, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

interface Feature {
  icon: LucideIcon;
  title: string;
  badge: string;
  description: string;
}

const FEATURES: Feature[] = [
  {
    icon: Brain,
    title: 'Interaktivno učenje',
    badge: 'AI-powered',
    description:
      'AI prilagaja vsebino vašemu znanju v realnem času. Kestrin analizira vaše odgovore in prilagaja težavnost vprašanj.',
  },
  {
    icon: ListChecks,
    title: 'Prilagojeni kvizi',
    badge: 'Adaptive',
    description:
      'Inteligentni testi, ki se učijo iz vaših odgovorov. Vsak kviz je unikaten in prilagojen vašim šibkim točkam.',
  },
  {
    icon: BarChart3,
    title: 'Vizualizacija znanja',
    badge: 'Analytics',
    description:
      'Grafi in zemljevidi, ki prikazujejo vaš napredek. Vidite, kje ste močni in kje potrebujete več vaj.',
  },
  {
    icon: Upload,
    title: 'Pametno nalaganje',
    badge: 'Smart',
    description:
      'AI analizira vaše gradiva in ustvari učne načrte. Podprite PDF-je, slike, zapiske in celo ročno napisana besedila.',
  },
  {
    icon: Crosshair,
    title: 'Fokusirano učenje',
    badge: 'Focused',
    description:
      'Kestrin identificira šibke točke in jih okrepi. Namesto ponavljanja vsega se osredotočite na kar resnično potrebujete.',
  },
  {
    icon: Users,
    title: 'Skupinsko učenje',
    badge: 'Social',
    description:
      'Peer mentoring z AI moderacijo. Učite se skupaj z drugimi učenci pod vodstvom Kestrin.',
  },
];

export function FeaturesSection() {
  return (
    <section className="bg-muted/50 px-4 py-20 sm:py-24">
      <div className="mx-auto max-w-6xl">
        <div className="mx-auto mb-14 max-w-3xl text-center">
          <Badge variant="secondary" className="mb-4 px-3 py-1 text-sm">
            <Sparkles aria-hidden="true" />
            Revolucionarne funkcije
          </Badge>
          <h2 className="text-3xl font-bold tracking-tight sm:text-4xl">
            Kaj naredi AI Learning Kestrin posebnega?
          </h2>
          <p className="mt-4 text-lg text-muted-foreground">
            Kombinacija najsodobnejše AI tehnologije z dokazanimi pedagoškimi metodami za najboljše
            učne rezultate
          </p>
        </div>
        <div className="grid gap-6 sm:grid-cols-2 lg:grid-cols-3">
          {FEATURES.map((feature) => (
            <Card key={feature.title} className="transition-shadow hover:shadow-lg">
              <CardHeader>
                <div className="mb-3 flex items-center justify-between">
                  <span className="flex size-12 items-center justify-center rounded-xl bg-gradient-to-br from-indigo-500 to-purple-600 text-white">
                    <feature.icon aria-hidden="true" className="size-6" />
                  </span>
                  <Badge variant="outline">{feature.badge}</Badge>
                </div>
                <CardTitle>{feature.title}</CardTitle>
                <CardDescription className="leading-relaxed">{feature.description}</CardDescription>
              </CardHeader>
            </Card>
          ))}
        </div>
        <p className="mt-12 text-center text-lg font-medium">
          Pridružite se 10.000+ učencem in učiteljem
        </p>
      </div>
    </section>
  );
}
