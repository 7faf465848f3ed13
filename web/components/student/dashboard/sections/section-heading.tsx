export function SectionHeading({ title, line }: { title: string; line: string }) {
  return (
    <div className="space-y-1">
      <h2 className="text-2xl font-bold tracking-tight">{title}</h2>
      <p className="text-muted-foreground">{line}</p>
    </div>
  );
}
