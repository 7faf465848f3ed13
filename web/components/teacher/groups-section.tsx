import { Plus, Users } from 'lucide-react';
import { SectionHeading } from '@/components/student/dashboard/sections/section-heading';
import {
  AssignTaskDialog,
  CreateGroupDialog,
  EditGroupDialog,
} from '@/components/teacher/group-dialogs';
import { Button } from '@/components/ui/button';
import { Card, CardContent, CardHeader, CardTitle } from '@/components/ui/card';
import { useDeleteGroup, useGroups } from '@/hooks';

/** The teacher's stored study groups: create, edit, assign work to and delete them. */
export function GroupsSection() {
  const groups = useGroups();
  const remove = useDeleteGroup();
  const list = groups.data ?? [];

  const confirmDelete = async (groupId: string) => {
    if (!window.confirm('Potrdite izbris skupine. To bo trajno.')) return;
    try {
      await remove.mutateAsync(groupId);
    } catch {
      window.alert('Napaka pri brisanju skupine');
    }
  };

  return (
    <div className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-4">
        <SectionHeading title="Skupine" line="Upravljajte študijske skupine" />
        <CreateGroupDialog>
          <Button>
            <Plus className="size-4" />
            Nova skupina
          </Button>
        </CreateGroupDialog>
      </div>
      {list.length === 0 ? (
        <Card>
          <CardContent className="flex flex-col items-center gap-3 py-10 text-center">
            <Users className="size-10 text-muted-foreground" aria-hidden />
            <h3 className="text-lg font-semibold">Ni skupin</h3>
            <p className="text-muted-foreground">Ustvarite prvo študijsko skupino</p>
            <CreateGroupDialog>
              <Button>Ustvari prvo skupino</Button>
            </CreateGroupDialog>
          </CardContent>
        </Card>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
          {list.map((group) => (
            <Card key={group.id} data-testid="group-card">
              <CardHeader>
                <CardTitle className="line-clamp-2">{group.name}</CardTitle>
                {group.description && (
                  <p className="line-clamp-2 text-sm text-muted-foreground">{group.description}</p>
                )}
              </CardHeader>
              <CardContent className="space-y-4">
                <div className="flex items-center justify-between text-sm">
                  <span className="text-muted-foreground">Člani</span>
                  <span className="font-medium">{group.members?.length ?? 0}</span>
                </div>
                <div className="flex flex-col gap-2">
                  <EditGroupDialog group={group}>
                    <Button variant="outline" size="sm">
                      Uredi skupino
                    </Button>
                  </EditGroupDialog>
                  <AssignTaskDialog groupId={group.id}>
                    <Button variant="outline" size="sm">
                      Dodeli nalogo
                    </Button>
                  </AssignTaskDialog>
                  <Button
                    variant="destructive"
                    size="sm"
                    disabled={remove.isPending}
                    onClick={() => void confirmDelete(group.id)}
                  >
                    Izbriši skupino
                  </Button>
                </div>
              </CardContent>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}
