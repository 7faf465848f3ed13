import { FolderOpen, Plus } from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import { CreateMaterialDialog } from '@/components/teacher/create-material-dialog';
import { materialTypeIcon, shortDate } from '@/components/teacher/material-types';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { Skeleton } from '@/components/ui/skeleton';
import { type Material, useMaterials } from '@/hooks';

const capitalised = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

export function MaterialsSection() {
  const materials = useMaterials();
  if (materials.isLoading) {
    return (
      <div className="space-y-6">
        <SectionHeading title="Gradiva" line="Nalaganje gradiv..." />
        <div className="grid gap-4 md:grid-cols-2">
          {[0, 1, 2, 3].map((i) => (
            <Skeleton key={i} className="h-32 animate-pulse" />
          ))}
        </div>
      </div>
    );
  }
  if (materials.isError) {
    return (
      <div className="space-y-6">
        <SectionHeading title="Gradiva" line="Napaka pri nalaganju gradiv" />
        <Card>
          <CardHeader>
            <CardTitle>Napaka</CardTitle>
          </CardHeader>
          <CardContent className="text-sm text-muted-foreground">
            Ni bilo mogoče naložiti gradiv. Poskusite znova.
          </CardContent>
        </Card>
      </div>
    );
  }
  const list = materials.data ?? [];
  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-end justify-between gap-3">
        <SectionHeading title="Gradiva" line="Upravljajte učno gradivo" />
        <CreateMaterialDialog>
          <Button>
            <Plus aria-hidden="true" />
            Dodaj gradivo
          </Button>
        </CreateMaterialDialog>
      </div>
      {list.length === 0 ? (
        <Card>
          <CardContent className="flex flex-col items-center gap-2 p-8 text-center">
            <FolderOpen aria-hidden="true" className="size-8 text-muted-foreground" />
            <p className="font-semibold">Ni gradiv</p>
            <p className="text-sm text-muted-foreground">Dodajte prvo učna gradiva</p>
            <CreateMaterialDialog>
              <Button>Dodaj prvo gradivo</Button>
            </CreateMaterialDialog>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {list.map((material) => (
            <MaterialCard key={material.id} material={material} />
          ))}
        </div>
      )}
    </div>
  );
}

export function MaterialLink({ material }: { material: Pick<Material, 'type' | 'url'> }) {
  if (!material.url) return null;
  const Icon = materialTypeIcon(material.type);
  return (
    <a
      href={material.url}
      target="_blank"
      rel="noreferrer"
      className="inline-flex items-center gap-1.5 text-sm text-primary underline-offset-2 hover:underline"
    >
      <Icon aria-hidden="true" className="size-4" />
      {material.type === 'link' ? 'Odpri povezavo' : 'Prenesi datoteko'}
    </a>
  );
}

function MaterialCard({ material }: { material: Material }) {
  return (
    <Card data-testid="material-card">
      <CardContent className="space-y-2 p-4">
        <h3 className="line-clamp-2 font-semibold">{material.title}</h3>
        <p className="text-xs text-muted-foreground">
          {capitalised(material.type)} • {shortDate(material.createdAt)}
        </p>
        {material.content && (
          <p className="text-sm text-muted-foreground">{material.content.slice(0, 150)}...</p>
        )}
        <MaterialLink material={material} />
      </CardContent>
    </Card>
  );
}
