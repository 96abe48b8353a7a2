-- Stored conversations with the assistant and their messages. A message has
-- no owner column of its own: it belongs to whoever owns its conversation.

create table public.conversations (
    id uuid primary key default gen_random_uuid(),
    user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
    title text default 'Nova conversa',
    created_at timestamptz not null default now(),
    updated_at timestamptz not null default now(),
    last_message_preview text,
    -- No foreign key: deleting a task leaves the conversation's link in place.
    linked_task_id uuid
);

create index conversations_user_updated_idx on public.conversations (user_id, updated_at desc);

create table public.conversation_messages (
    id uuid primary key default gen_random_uuid(),
    conversation_id uuid not null references public.conversations (id) on delete cascade,
    role text not null check (role in ('user', 'assistant', 'system')),
    content text not null,
    created_at timestamptz not null default now(),
    -- The app writes this list as the text of a JSON array and reads it back
    -- as text or as a list, so it stays text; the check keeps it a JSON array.
    mentioned_task_ids text not null default '[]'
        check (json_typeof(mentioned_task_ids::json) = 'array')
);

create index conversation_messages_conversation_created_idx
    on public.conversation_messages (conversation_id, created_at desc);

alter table public.conversations enable row level security;
alter table public.conversation_messages enable row level security;

create policy "conversations: owner reads" on public.conversations
    for select to authenticated using (user_id = (select auth.uid()));
create policy "conversations: owner inserts" on public.conversations
    for insert to authenticated with check (user_id = (select auth.uid()));
create policy "conversations: owner updates" on public.conversations
    for update to authenticated
    using (user_id = (select auth.uid())) with check (user_id = (select auth.uid()));
create policy "conversations: owner deletes" on public.conversations
    for delete to authenticated using (user_id = (select auth.uid()));

-- Messages are reachable only through a conversation of the caller. The
-- inner select runs under the conversations policy too, so it can only ever
-- see the caller's own conversations.
create policy "messages: through own conversation" on public.conversation_messages
    for all to authenticated
    using (exists (
        select 1 from public.conversations c
        where c.id = conversation_id and c.user_id = (select auth.uid())))
    with check (exists (
        select 1 from public.conversations c
        where c.id = conversation_id and c.user_id = (select auth.uid())));

-- Start from nothing (hosted defaults grant everything, TRUNCATE included).
revoke all on public.conversations, public.conversation_messages from anon, authenticated;
grant select, insert, update, delete on public.conversations to authenticated;
-- Messages are written once and never edited.
grant select, insert, delete on public.conversation_messages to authenticated;
grant all on public.conversations, public.conversation_messages to service_role;
