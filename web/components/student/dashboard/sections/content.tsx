import { CheckCircle2, FileText, Tag, Upload } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { Badge } from '@/components/ui/badge';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import { Checkbox } from '@/components/ui/checkbox';
import { Progress } from '@/components/ui/progress';
import { Spinner } from '@/components/ui/spinner';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '@/components/ui/tabs';

// The whole section works on sample data and sends nothing.
const EXPORT_ROWS = [
  { id: 'algebra', title: 'Matematika - Algebra', meta: 'PDF • 2.3 MB' },
  { id: 'literature', title: 'Slovenščina - Literatura', meta: 'Markdown • 1.1 MB' },
];
const TAGGED = [
  { title: 'Matematika - Algebra', tags: ['algebra', 'matematika', 'enačbe'] },
  { title: 'Slovenščina - Literatura', tags: ['literatura', 'slovenščina', 'pesništvo'] },
];
const COVERAGE = [
  { topic: 'Matematika - Osnovne operacije', covered: true, percent: 85 },
  { topic: 'Slovenščina - Slovnica', covered: false, percent: 60 },
  { topic: 'Zgodovina - Srednji vek', covered: true, percent: 90 },
  { topic: 'Naravoslovje - Živi svet', covered: false, percent: 45 },
];
const FORMATS = ['PDF', 'DOC', 'DOCX', 'PPT', 'PPTX'];

export function ContentSection() {
  return (
    <div className="space-y-6">
      <SectionHeading
        title="Upravljanje vsebin"
        line="Uvozite, izvozite in organizirajte svoje učna gradiva"
      />
      <Tabs defaultValue="export">
        <TabsList className="h-auto flex-wrap">
          <TabsTrigger value="export">Izvoz</TabsTrigger>
          <TabsTrigger value="import">Uvoz</TabsTrigger>
          <TabsTrigger value="tagging">Označevanje</TabsTrigger>
          <TabsTrigger value="curriculum">Učni načrt</TabsTrigger>
        </TabsList>
        <TabsContent value="export">
          <ExportTab />
        </TabsContent>
        <TabsContent value="import">
          <ImportTab />
        </TabsContent>
        <TabsContent value="tagging">
          <TaggingTab />
        </TabsContent>
        <TabsContent value="curriculum">
          <CurriculumTab />
        </TabsContent>
      </Tabs>
    </div>
  );
}

function ExportTab() {
  const [selected, setSelected] = useState<string[]>([]);
  const allSelected = selected.length === EXPORT_ROWS.length;
  const toggle = (id: string) =>
    setSelected((current) =>
      current.includes(id) ? current.filter((row) => row !== id) : [...current, id],
    );
  return (
    <Card>
      <CardHeader>
        <CardTitle>Izvoz vsebin</CardTitle>
        <CardDescription>Izvozite svoja gradiva v PDF ali Markdown format</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        <label className="flex items-center gap-2 text-sm font-medium">
          <Checkbox
            checked={allSelected}
            onCheckedChange={(checked) =>
              setSelected(checked === true ? EXPORT_ROWS.map((row) => row.id) : [])
            }
          />
          Izberi vse
        </label>
        {EXPORT_ROWS.map((row) => (
          <label key={row.id} className="flex items-center gap-3 rounded-lg border p-3 text-sm">
            <Checkbox checked={selected.includes(row.id)} onCheckedChange={() => toggle(row.id)} />
            <FileText aria-hidden="true" className="size-4 text-muted-foreground" />
            <span className="flex-1 font-medium">{row.title}</span>
            <span className="text-xs text-muted-foreground">{row.meta}</span>
          </label>
        ))}
        <div className="flex flex-wrap gap-2">
          <Button disabled={selected.length === 0}>Izvozi kot PDF</Button>
          <Button variant="outline" disabled={selected.length === 0}>
            Izvozi kot Markdown
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}

function ImportTab() {
  const input = useRef<HTMLInputElement>(null);
  const [importing, setImporting] = useState(false);
  useEffect(() => {
    if (!importing) return;
    const timer = setTimeout(() => setImporting(false), 2000);
    return () => clearTimeout(timer);
  }, [importing]);
  return (
    <Card>
      <CardHeader>
        <CardTitle>Uvoz gradiv</CardTitle>
        <CardDescription>Uvozite gradiva iz PDF, Word ali PowerPoint datotek</CardDescription>
      </CardHeader>
      <CardContent className="space-y-4">
        <div className="flex flex-col items-center gap-2 rounded-lg border-2 border-dashed p-8 text-center">
          <Upload aria-hidden="true" className="size-8 text-muted-foreground" />
          <p className="font-medium">Povlecite datoteke sem</p>
          <p className="text-sm text-muted-foreground">ali kliknite za izbiro</p>
          <input
            ref={input}
            type="file"
            multiple
            accept=".pdf,.doc,.docx,.ppt,.pptx"
            className="hidden"
            aria-label="Datoteke za uvoz"
            onChange={(event) => event.target.files?.length && setImporting(true)}
          />
          <Button variant="outline" onClick={() => input.current?.click()}>
            Izberi datoteke
          </Button>
          {importing && (
            <p className="flex items-center gap-2 text-sm">
              <Spinner />
              Uvažanje datotek...
            </p>
          )}
        </div>
        <div>
          <p className="mb-2 text-sm font-medium">Podprti formati</p>
          <div className="flex flex-wrap gap-2">
            {FORMATS.map((format) => (
              <Badge key={format} variant="secondary">
                {format}
              </Badge>
            ))}
          </div>
        </div>
      </CardContent>
    </Card>
  );
}

function TaggingTab() {
  return (
    <Card>
      <CardHeader>
        <CardTitle>AI označevanje</CardTitle>
        <CardDescription>Samodejno označevanje gradiv z AI za boljše organiziranje</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {TAGGED.map((material) => (
          <div
            key={material.title}
            className="flex items-center justify-between gap-2 rounded-lg border p-3"
          >
            <div className="space-y-1">
              <p className="text-sm font-medium">{material.title}</p>
              <div className="flex flex-wrap gap-1">
                {material.tags.map((tag) => (
                  <Badge key={tag} variant="outline">
                    <Tag aria-hidden="true" />
                    {tag}
                  </Badge>
                ))}
              </div>
            </div>
            <Button variant="outline" size="sm">
              Označi
            </Button>
          </div>
        ))}
        <p className="text-sm text-muted-foreground">
          AI samodejno analizira vaše gradivo in doda ustrezne oznake za lažje iskanje in
          organiziranje.
        </p>
      </CardContent>
    </Card>
  );
}

function CurriculumTab() {
  return (
    <Card>
      <CardHeader>
        <CardTitle>Pokrivenost učnega načrta</CardTitle>
        <CardDescription>Sledite pokritosti učnih tem v vašem učnem načrtu</CardDescription>
      </CardHeader>
      <CardContent className="space-y-3">
        {COVERAGE.map((row) => (
          <div key={row.topic} className="space-y-1.5 rounded-lg border p-3">
            <div className="flex items-center justify-between gap-2 text-sm">
              <span className="flex items-center gap-2 font-medium">
                {row.covered && (
                  <CheckCircle2 aria-hidden="true" className="size-4 text-green-600" />
                )}
                {row.topic}
              </span>
              <span>{row.percent}%</span>
            </div>
            <Progress value={row.percent} aria-label={row.topic} />
            <div className="flex justify-between text-xs text-muted-foreground">
              <span>{row.covered ? 'Pokriveno' : 'V teku'}</span>
              <span>{row.percent}/100</span>
            </div>
          </div>
        ))}
        <div className="rounded-lg bg-primary/10 p-4">
          <p className="text-sm font-medium">Skupna pokrivenost</p>
          <p className="text-2xl font-bold">70%</p>
          <p className="text-xs text-muted-foreground">
            Od skupno 12 učnih enot je 8 popolnoma pokritih
          </p>
        </div>
      </CardContent>
    </Card>
  );
}
