import { Star } from 'lucide-react';
import { Badge } from '@/components/ui/badge';
import { Card, CardContent } from '@/components/ui/card';

const FIGURES = [
  { value: '94%', label: 'učencev izboljša ocene', caption: 'za 1-2 stopnji' },
  { value: '87%', label: 'učiteljev poroča o večji', caption: 'motivaciji učencev' },
  { value: '10.000+', label: 'aktivnih učencev', caption: 'mesečno' },
  { value: '24/7', label: 'AI podpora', caption: 'kadarkoli potrebujete' },
];

// Quotes keep their straight quotes; the card adds typographic ones around them.
const TESTIMONIALS = [
  {
    name: 'Lara Novak',
    role: '3. letnik gimnazije',
    quote:
      '"Kestrin mi pomaga razumeti matematiko bolje kot katerikoli učitelj. Prilagaja se mojim potrebam in nikoli ne obupam več."',
  },
  {
    name: 'Marko Kovač',
    role: 'Matematika, Srednja šola',
    quote:
      '"Končno vidim, kje moji učenci težave in kako jim pomagati. AI predloge so revolucionarne za moje poučevanje."',
  },
  {
    name: 'Tina Zupan',
    role: 'Študent medicine',
    quote:
      '"Iz knjig in zapiskov sam ustvarjam učne načrte. Kestrin mi pomaga pri študiju medicine na popolnoma nov način."',
  },
];

const TRUST_BADGES = ['🔒 GDPR Compliant', '🛡️ SSL Encrypted', '⭐ 4.9/5 Rating'];

export function SocialProof() {
  return (
    <section className="bg-background px-4 py-20 sm:py-24">
      <div className="mx-auto max-w-6xl">
        <div className="mx-auto mb-12 max-w-3xl text-center">
          <h2 className="text-3xl font-bold tracking-tight sm:text-4xl">Dokazana učinkovitost</h2>
          <p className="mt-4 text-lg text-muted-foreground">
            Rezultati, ki govorijo sami zase. AI Learning Kestrin spreminja način učenja po vsem
            svetu.
          </p>
        </div>
        <div className="mb-20 grid grid-cols-2 gap-6 lg:grid-cols-4">
          {FIGURES.map((figure) => (
            <div
              key={figure.value}
              className="flex flex-col items-center rounded-2xl border bg-card p-6 text-center shadow-sm"
            >
              <p className="bg-gradient-to-r from-indigo-600 to-purple-600 bg-clip-text text-4xl font-extrabold text-transparent dark:from-indigo-300 dark:to-purple-300">
                {figure.value}
              </p>
              <p className="mt-2 font-medium">{figure.label}</p>
              <p className="text-sm text-muted-foreground">{figure.caption}</p>
            </div>
          ))}
        </div>
        <div className="mb-10 text-center">
          <h2 className="text-2xl font-bold tracking-tight sm:text-3xl">
            Kaj pravijo naši uporabniki
          </h2>
          <p className="mt-2 text-muted-foreground">Prave zgodbe iz resničnega življenja</p>
        </div>
        <div className="grid gap-6 md:grid-cols-3">
          {TESTIMONIALS.map((testimonial) => (
            <Card key={testimonial.name} className="h-full">
              <CardContent className="flex h-full flex-col gap-4">
                <div className="flex gap-1" role="img" aria-label="5 od 5 zvezdic">
                  {Array.from({ length: 5 }, (_, index) => (
                    <Star
                      key={index}
                      aria-hidden="true"
                      className="size-4 fill-yellow-400 text-yellow-400"
                    />
                  ))}
                </div>
                <blockquote className="flex-1 text-sm leading-relaxed text-muted-foreground italic">
                  &ldquo;{testimonial.quote}&rdquo;
                </blockquote>
                <div className="flex items-center gap-3">
                  <span className="flex size-10 items-center justify-center rounded-full bg-gradient-to-br from-indigo-500 to-purple-600 font-semibold text-white">
                    {testimonial.name.charAt(0)}
                  </span>
                  <span>
                    <span className="block font-semibold">{testimonial.name}</span>
                    <span className="block text-sm text-muted-foreground">{testimonial.role}</span>
                  </span>
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
        <div className="mt-14 flex flex-wrap justify-center gap-3">
          {TRUST_BADGES.map((badge) => (
            <Badge key={badge} variant="outline" className="px-4 py-1.5 text-sm">
              {badge}
            </Badge>
          ))}
        </div>
      </div>
    </section>
  );
}
