-- Tasks and categories of each user, with per-user row-level security and the
-- change feed that keeps every signed-in device current.

create table public.tasks (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    title text not null,
    notes text,
    deadline timestamptz,
    priority integer not null default 2,
    category text not null default 'Geral',
    completed boolean not null default false,
    completed_at timestamptz,
    sort_order integer not null default 0,
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    subtasks jsonb not null default '[]'::jsonb
        check (jsonb_typeof(subtasks) = 'array'),
    -- No foreign key: deleting a conversation leaves the task's link in place
    -- by design, and the app tolerates a link to a conversation that is gone.
    linked_conversation_id uuid,
    reminder_minutes_before jsonb not null default '[]'::jsonb
        check (jsonb_typeof(reminder_minutes_before) = 'array'),
    google_calendar_event_id text,
    sync_to_google_calendar boolean not null default true
);

create index tasks_user_sort_idx on public.tasks (user_id, sort_order);

-- Categories are identified by name: tasks refer to their category's name, and
-- the app recognises a deleted category by the "name" of the deleted row.
-- A hosted change feed cuts the old row of a delete event on a table with
-- row-level security down to its primary-key columns, whatever the replica
-- identity says. So the primary key is (user_id, name): a delete event then
-- still carries "name", plus "user_id", which lets a client ignore deletions
-- of other users (delete events are not filtered by row-level security).
-- "id" stays a generated, unique identifier for anyone who wants one.
-- Renaming a category updates its key, which PostgreSQL allows; nothing
-- references it by foreign key.
create table public.categories (
    id uuid not null default gen_random_uuid() unique,
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    name text not null check (btrim(name) <> ''),
    sort_order integer not null default 0,
    primary key (user_id, name)
);

-- The whole old row goes to the write-ahead log, so a change-feed filter on
-- "user_id" can still be evaluated for updates and deletes.
alter table public.tasks replica identity full;
alter table public.categories replica identity full;

alter table public.tasks enable row level security;
alter table public.categories enable row level security;

create policy "tasks: owner reads" on public.tasks
    for select to authenticated using (user_id = (select auth.uid()));
create policy "tasks: owner inserts" on public.tasks
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "tasks: owner updates" on public.tasks
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "tasks: owner deletes" on public.tasks
    for delete to authenticated using (user_id = (select auth.uid()));

create policy "categories: owner reads" on public.categories
    for select to authenticated using (user_id = (select auth.uid()));
create policy "categories: owner inserts" on public.categories
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "categories: owner updates" on public.categories
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "categories: owner deletes" on public.categories
    for delete to authenticated using (user_id = (select auth.uid()));

-- Hosted defaults grant every privilege to every API role, including
-- TRUNCATE, which row-level security does not cover. Start from nothing:
-- signed-out callers get nothing, signed-in users the four row operations.
revoke all on public.tasks, public.categories from anon, authenticated;
grant select, insert, update, delete on public.tasks, public.categories to authenticated;
grant all on public.tasks, public.categories to service_role;

-- Hosted projects create this publication empty; elsewhere it may not exist yet.
do $$
begin
    if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
        create publication supabase_realtime;
    end if;
end
$$;

alter publication supabase_realtime add table public.tasks, public.categories;
