import { AlertTriangle, Info, RotateCcw, Save } from 'lucide-react';
import { useState } from 'react';
import { Alert, AlertDescription, AlertTitle } from '@/components/ui/alert';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/components/ui/card';
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog';
import { DialogActions } from '@/components/ui/dialog-actions';
import { FormField } from '@/components/ui/form-field';
import { SwitchField } from '@/components/ui/switch-field';
import { Input } from '@/components/ui/input';
import { Spinner } from '@/components/ui/spinner';
import {
  type PlatformSettings,
  type SettingName,
  useAdminSettings,
  useSaveSettings,
} from '@/hooks/useAdmin';

const DATABASE_LABELS = { sqlite: 'SQLite', postgresql: 'PostgreSQL', mysql: 'MySQL' };

/** Number fields keep the integer part of what is typed; anything else leaves them empty. */
export function integerField(text: string): number | '' {
  const parsed = Number.parseInt(text, 10);
  return Number.isNaN(parsed) ? '' : parsed;
}

/** The platform settings form: loaded from the server, saved there after a confirmation. */
export function AdminSettingsSection() {
  const settings = useAdminSettings();
  if (settings.isPending) {
    return (
      <div role="status" className="flex justify-center py-16">
        <Spinner className="size-8 text-primary" />
        <span className="sr-only">Nalaganje nastavitev...</span>
      </div>
    );
  }
  if (settings.isError) {
    return (
      <div className="flex flex-col items-center gap-3 py-16 text-center">
        <p className="font-medium text-destructive">Nastavitev ni bilo mogoče naložiti.</p>
        <p className="text-sm text-muted-foreground">{settings.error.message}</p>
        <Button onClick={() => void settings.refetch()}>Poskusi znova</Button>
      </div>
    );
  }
  // Keyed by the stored values, so a save starts the form again from what the server holds.
  return <SettingsForm key={JSON.stringify(settings.data)} start={settings.data} />;
}

function SettingsForm({ start }: { start: PlatformSettings }) {
  const save = useSaveSettings();
  const [values, setValues] = useState(start);
  const [pending, setPending] = useState<Partial<Record<SettingName, unknown>>>({});
  const [confirming, setConfirming] = useState(false);
  const pendingCount = Object.keys(pending).length;

  const change = <K extends SettingName>(name: K, value: PlatformSettings[K]) => {
    setValues((v) => ({ ...v, [name]: value }));
    setPending((p) => ({ ...p, [name]: value }));
  };

  const reset = () => {
    setValues(start);
    setPending({});
    window.alert('Nastavitve so bile ponastavljene na privzete vrednosti.');
  };

  const confirmSave = () => {
    save.mutate(pending, {
      onSuccess: (answer) => {
        setConfirming(false);
        const stored = answer.saved.length > 0 ? answer.saved.join(', ') : 'nič';
        window.alert(`Nastavitve so bile uspešno shranjene.\nShranjeno: ${stored}`);
      },
      onError: (error) => {
        setConfirming(false);
        window.alert(`Nastavitev ni bilo mogoče shraniti.\n${error.message}`);
      },
    });
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold">Sistemske nastavitve</h1>
          <p className="text-muted-foreground">Konfigurirajte sistem in njegove storitve</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={reset}>
            <RotateCcw aria-hidden="true" />
            Ponastavi
          </Button>
          <Button onClick={() => setConfirming(true)} disabled={pendingCount === 0}>
            <Save aria-hidden="true" />
            Shrani spremembe
          </Button>
        </div>
      </div>

      {pendingCount > 0 && (
        <Alert className="border-blue-300 bg-blue-50 text-blue-900 dark:border-blue-800 dark:bg-blue-950 dark:text-blue-100">
          <Info aria-hidden="true" />
          <AlertTitle>Neshranjene spremembe</AlertTitle>
          <AlertDescription className="text-blue-900 dark:text-blue-100">
            Imate {pendingCount} neshranjenih sprememb. Kliknite "Shrani spremembe" za potrditev.
          </AlertDescription>
        </Alert>
      )}

      <Card>
        <CardHeader>
          <CardTitle>Registracija uporabnikov</CardTitle>
          <CardDescription>Nadzirajte kako se uporabniki registrirajo v sistem</CardDescription>
        </CardHeader>
        <CardContent className="space-y-4">
          <SwitchField
            id="self-registration"
            label="Samoregistracija"
            description="Dovoli uporabnikom, da se registrirajo brez povabila"
            checked={values.selfRegistration}
            onChange={(on) => change('selfRegistration', on)}
          />
          <SwitchField
            id="email-verification"
            label="Email verifikacija"
            description="Zahtevaj verifikacijo email naslova ob registraciji"
            checked={values.emailVerification}
            onChange={(on) => change('emailVerification', on)}
          />
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Baza podatkov</CardTitle>
          <CardDescription>Konfigurirajte povezavo z bazo podatkov</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-2">
          <FormField id="database-type" label="Tip baze podatkov">
            <Input value={DATABASE_LABELS[values.databaseType]} readOnly disabled />
          </FormField>
          <FormField id="database-url" label="Connection URL">
            <Input
              placeholder="Vnesite connection URL"
              value={values.databaseUrl}
              readOnly
              disabled
            />
          </FormField>
          <p className="text-sm text-muted-foreground sm:col-span-2">
            Bazo določa nastavitev DATABASE_URL ob zagonu strežnika; tukaj je le prikazana.
          </p>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Email nastavitve (SMTP)</CardTitle>
          <CardDescription>Konfigurirajte SMTP strežnik za pošiljanje emailov</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-2">
          <FormField id="smtp-host" label="SMTP Host">
            <Input
              placeholder="smtp.example.com"
              value={values.smtpHost}
              onChange={(e) => change('smtpHost', e.target.value)}
            />
          </FormField>
          <FormField id="smtp-port" label="SMTP Port">
            <Input
              type="number"
              placeholder="587"
              value={values.smtpPort}
              onChange={(e) => change('smtpPort', integerField(e.target.value))}
            />
          </FormField>
          <FormField id="smtp-user" label="SMTP Username">
            <Input
              placeholder="uporabnik@example.com"
              value={values.smtpUser}
              onChange={(e) => change('smtpUser', e.target.value)}
            />
          </FormField>
          <FormField
            id="smtp-password"
            label="SMTP Password"
            hint={secretHint(values.smtpPasswordSet)}
          >
            <Input
              type="password"
              autoComplete="new-password"
              placeholder="Geslo aplikacije"
              value={values.smtpPassword}
              onChange={(e) => change('smtpPassword', e.target.value)}
            />
          </FormField>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Varnostne nastavitve</CardTitle>
          <CardDescription>Konfigurirajte varnostne parametre sistema</CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-2">
          <FormField id="jwt-secret" label="JWT Secret" hint={secretHint(values.jwtSecretSet)}>
            <Input
              type="password"
              autoComplete="new-password"
              placeholder="Vnesite JWT secret"
              value={values.jwtSecret}
              onChange={(e) => change('jwtSecret', e.target.value)}
            />
          </FormField>
          <FormField id="session-timeout" label="Session Timeout (ure)">
            <Input
              type="number"
              placeholder="24"
              value={values.sessionTimeout}
              onChange={(e) => change('sessionTimeout', integerField(e.target.value))}
            />
          </FormField>
        </CardContent>
      </Card>

      <Card>
        <CardHeader>
          <CardTitle>Umetna inteligenca</CardTitle>
          <CardDescription>
            Oblačni AI modeli tečejo s ključem strežnika; lokalni modeli so vedno na voljo
          </CardDescription>
        </CardHeader>
        <CardContent className="grid gap-4 sm:grid-cols-2">
          <div className="sm:col-span-2">
            <SwitchField
              id="cloud-models"
              label="Oblačni AI modeli"
              description="Dovoli uporabnikom izbiro oblačnih modelov poleg lokalnih"
              checked={values.cloudModelsEnabled}
              onChange={(on) => change('cloudModelsEnabled', on)}
            />
          </div>
          <FormField id="cloud-daily-quota" label="Dnevna kvota oblačnih klicev na uporabnika">
            <Input
              type="number"
              min={0}
              placeholder="20"
              value={values.cloudDailyQuota}
              onChange={(e) => change('cloudDailyQuota', integerField(e.target.value))}
            />
          </FormField>
        </CardContent>
      </Card>

      <Dialog open={confirming} onOpenChange={setConfirming}>
        <DialogContent>
          <DialogHeader>
            <DialogTitle>Potrdite spremembe</DialogTitle>
            <DialogDescription>
              Ali ste prepričani, da želite shraniti te spremembe? Nekatere spremembe lahko
              zahtevajo ponovni zagon sistema.
            </DialogDescription>
          </DialogHeader>
          <Alert className="border-yellow-300 bg-yellow-50 text-yellow-900 dark:border-yellow-800 dark:bg-yellow-950 dark:text-yellow-100">
            <AlertTriangle aria-hidden="true" />
            <AlertTitle>Opozorilo</AlertTitle>
            <AlertDescription className="text-yellow-900 dark:text-yellow-100">
              Spremembe baze podatkov ali SMTP nastavitev lahko zahtevajo ponovni zagon aplikacije.
            </AlertDescription>
          </Alert>
          <DialogActions
            cancelText="Prekliči"
            submitText="Potrdi in shrani"
            pending={save.isPending}
            onSubmit={confirmSave}
          />
        </DialogContent>
      </Dialog>
    </div>
  );
}

/** Under a secret's field: whether one is stored (its value is never shown). */
const secretHint = (stored: boolean) =>
  stored ? 'Nastavljeno; vnesite novo vrednost za zamenjavo.' : 'Ni nastavljeno.';
