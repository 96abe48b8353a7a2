-- Administrators and the procedures behind the admin console.
--
-- Every procedure runs as its owner (security definer) so it can read the
-- accounts in auth.users, and therefore checks its caller itself. The
-- search_path is empty and every name is schema-qualified, so a caller's own
-- objects can never stand in for ours.
--
-- Grant the role from the SQL editor, for example:
--   insert into public.admins (user_id)
--   select id from auth.users where email = 'someone@example.org';

create table public.admins (
    user_id uuid primary key references auth.users (id) on delete cascade,
    granted_at timestamptz not null default now()
);

-- Nobody reaches the list through the API; only the procedures read it.
alter table public.admins enable row level security;
revoke all on public.admins from anon, authenticated;
grant all on public.admins to service_role;

create function public.is_admin()
returns boolean
language sql
stable
security definer
set search_path = ''
as $$
    select exists (select 1 from public.admins a where a.user_id = auth.uid());
$$;

-- "Today" and "this week" (weeks start on Monday) follow the database's time
-- zone setting, which a project can change without touching this code.
create function public.admin_get_stats()
returns json
language plpgsql
stable
security definer
set search_path = ''
as $$
declare
    today_start constant timestamptz := date_trunc('day', now());
    week_start constant timestamptz := date_trunc('week', now());
begin
    if not public.is_admin() then
        raise exception 'permission denied: administrators only' using errcode = '42501';
    end if;
    return json_build_object(
        'total_users', (select count(*) from auth.users),
        'active_today', (select count(*) from auth.users u where u.last_sign_in_at >= today_start),
        'active_week', (select count(*) from auth.users u where u.last_sign_in_at >= week_start),
        'total_tasks', (select count(*) from public.tasks),
        'new_users_week', (select count(*) from auth.users u where u.created_at >= week_start));
end
$$;

-- The search text matches any part of the e-mail, ignoring case, and is taken
-- literally: "%" and "_" are not wildcards here.
create function public.admin_list_users(
    p_search text default '',
    p_limit integer default 50,
    p_offset integer default 0)
returns table (
    id uuid,
    email text,
    created_at timestamptz,
    last_sign_in timestamptz,
    banned boolean,
    task_count integer)
language plpgsql
stable
security definer
set search_path = ''
as $$
begin
    if not public.is_admin() then
        raise exception 'permission denied: administrators only' using errcode = '42501';
    end if;
    return query
        select u.id,
               u.email::text,
               u.created_at,
               u.last_sign_in_at,
               coalesce(u.banned_until > now(), false),
               (select count(*) from public.tasks t where t.user_id = u.id)::integer
        from auth.users u
        where coalesce(p_search, '') = ''
           or strpos(lower(u.email), lower(p_search)) > 0
        order by u.created_at desc, u.id
        limit greatest(coalesce(p_limit, 50), 0)
        offset greatest(coalesce(p_offset, 0), 0);
end
$$;

-- Removing the account removes its tasks, categories and conversations with
-- it (their foreign keys cascade). An administrator cannot remove their own
-- account, so the console can never lock out the last administrator.
create function public.admin_delete_user(p_user_id uuid)
returns void
language plpgsql
security definer
set search_path = ''
as $$
begin
    if not public.is_admin() then
        raise exception 'permission denied: administrators only' using errcode = '42501';
    end if;
    if p_user_id = auth.uid() then
        raise exception 'administrators cannot delete their own account' using errcode = '22023';
    end if;
    delete from auth.users u where u.id = p_user_id;
    if not found then
        raise exception 'user not found' using errcode = 'P0002';
    end if;
end
$$;

-- A ban sets banned_until far ahead, the way the auth server bans, so it
-- refuses sign-in and token refresh; the user's sessions end at once, and an
-- access token already issued expires within the hour. Lifting the ban clears
-- the date.
create function public.admin_ban_user(p_user_id uuid, p_ban boolean)
returns void
language plpgsql
security definer
set search_path = ''
as $$
begin
    if not public.is_admin() then
        raise exception 'permission denied: administrators only' using errcode = '42501';
    end if;
    if p_ban is null then
        raise exception 'p_ban must be true or false' using errcode = '22023';
    end if;
    if p_user_id = auth.uid() then
        raise exception 'administrators cannot ban their own account' using errcode = '22023';
    end if;
    update auth.users u
    set banned_until = case when p_ban then now() + interval '100 years' end,
        updated_at = now()
    where u.id = p_user_id;
    if not found then
        raise exception 'user not found' using errcode = 'P0002';
    end if;
    if p_ban then
        delete from auth.sessions s where s.user_id = p_user_id;
    end if;
end
$$;

-- Functions are executable by everyone unless said otherwise, and hosted
-- defaults grant the API roles everything: only signed-in users may call.
revoke execute on function
    public.is_admin(),
    public.admin_get_stats(),
    public.admin_list_users(text, integer, integer),
    public.admin_delete_user(uuid),
    public.admin_ban_user(uuid, boolean)
from public, anon;
grant execute on function
    public.is_admin(),
    public.admin_get_stats(),
    public.admin_list_users(text, integer, integer),
    public.admin_delete_user(uuid),
    public.admin_ban_user(uuid, boolean)
to authenticated;
