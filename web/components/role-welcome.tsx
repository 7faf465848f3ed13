import type { LucideIcon } from 'lucide-react';
import { Badge } from '@/components/ui/badge';
import { Card, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';

export interface RoleSection {
  icon: LucideIcon;
  title: string;
  description: string;
}

interface RoleWelcomeProps {
  name: string;
  intro: string;
  sections: RoleSection[];
}

/** Greeting and an overview of a role's sections, shown until each section has its own screen. */
export function RoleWelcome({ name, intro, sections }: RoleWelcomeProps) {
  return (
    <div className="space-y-8">
      <section className="rounded-2xl bg-gradient-to-br from-indigo-600 to-purple-700 p-6 text-white shadow-lg sm:p-8">
        <h1 className="text-2xl font-bold sm:text-3xl">Pozdravljeni, {name}!</h1>
        <p className="mt-2 max-w-2xl text-indigo-100">{intro}</p>
      </section>
      <section aria-label="Razdelki" className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {sections.map(({ icon: Icon, title, description }) => (
          <Card key={title} className="gap-3">
            <CardHeader>
              <div className="mb-2 flex items-center justify-between">
                <span className="flex size-10 items-center justify-center rounded-lg bg-primary/10 text-primary">
                  <Icon aria-hidden="true" className="size-5" />
                </span>
                <Badge variant="outline">Kmalu</Badge>
              </div>
              <CardTitle className="text-base">{title}</CardTitle>
              <CardDescription>{description}</CardDescription>
            </CardHeader>
          </Card>
        ))}
      </section>
    </div>
  );
}
