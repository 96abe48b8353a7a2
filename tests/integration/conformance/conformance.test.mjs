// @supabase/supabase-js, pinned, against a local backend started for this run:
// the calls the app makes, made by the client that hosted projects are built
// for. If these pass, the local backend speaks the hosted wire protocols.

import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';

import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';

const backendExe = process.env.VELMAR_BACKEND_EXE;
const password = 'segredo-forte-1';
const uuid = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/;
// A watchdog per test, so a request that never answers fails its test
// instead of hanging the run.
const watchdog = { timeout: 60_000 };

let backend;
let dataDir;
let url;
let key;

// Starts velmar-backend and reads its address and key from its first line.
async function startBackend() {
    assert.ok(backendExe, 'VELMAR_BACKEND_EXE names the backend executable');
    dataDir = await mkdtemp(join(tmpdir(), 'velmar-conformance-'));
    // Port 0: the backend picks a free port and announces it.
    backend = spawn(backendExe, ['--data', dataDir, '--port', '0'], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    const lines = createInterface({ input: backend.stdout });
    const first = await new Promise((resolve, reject) => {
        lines.once('line', resolve);
        backend.once('error', reject);
        backend.once('exit', (code) => reject(new Error(`velmar-backend exited (${code}) before its first line`)));
    });
    const announced = /^VELMAR_BACKEND_URL=(\S+) VELMAR_BACKEND_KEY=(\S+)$/.exec(first);
    assert.ok(announced, `unexpected first line: ${first}`);
    [, url, key] = announced;
}

function newClient() {
    return createClient(url, key, {
        auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
        realtime: { transport: WebSocket },
    });
}

async function signUp(email) {
    const client = newClient();
    const { data, error } = await client.auth.signUp({ email, password });
    assert.equal(error, null);
    assert.ok(data.session, 'sign-up without e-mail confirmation answers with a session');
    return { client, id: data.user.id };
}

async function signIn(email) {
    const client = newClient();
    const { data, error } = await client.auth.signInWithPassword({ email, password });
    assert.equal(error, null);
    return { client, id: data.user.id };
}

// Collects change events of one channel and hands them out in order.
class ChangeFeed {
    #events = [];
    #waiting = [];

    static async open(client, name, table) {
        const feed = new ChangeFeed();
        feed.channel = client.channel(name).on(
            'postgres_changes',
            { event: '*', schema: 'public', table },
            (change) => feed.#push(change),
        );
        await new Promise((resolve, reject) => {
            feed.channel.subscribe((status, error) => {
                if (status === 'SUBSCRIBED') resolve();
                else if (status !== 'CLOSED') reject(error ?? new Error(`channel ${name}: ${status}`));
            });
        });
        return feed;
    }

    #push(change) {
        const waiter = this.#waiting.shift();
        if (waiter) waiter(change);
        else this.#events.push(change);
    }

    next() {
        if (this.#events.length > 0) return Promise.resolve(this.#events.shift());
        return new Promise((resolve) => this.#waiting.push(resolve));
    }
}

// A task row exactly as the app writes it.
function taskRow(userId, overrides = {}) {
    return {
        user_id: userId,
        title: 'Relatório',
        notes: null,
        deadline: '2025-03-04T18:00:00.000Z',
        priority: 3,
        category: 'Geral',
        completed: false,
        completed_at: null,
        sort_order: 0,
        updated_at: '2025-03-04T15:00:00.000Z',
        subtasks: [{ id: '1', title: 'Rascunho', done: false }],
        linked_conversation_id: null,
        reminder_minutes_before: [30, 1440],
        google_calendar_event_id: null,
        sync_to_google_calendar: true,
        ...overrides,
    };
}

let alice;
let bob;

before(async () => {
    await startBackend();
});

after(async () => {
    for (const user of [alice, bob]) await user?.client.removeAllChannels();
    if (backend && backend.exitCode === null) {
        const exited = new Promise((resolve) => backend.once('exit', resolve));
        backend.kill('SIGTERM');
        await exited;
    }
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

test('sign-up, sign-in and the error texts the sign-in screen recognises', watchdog, async () => {
    alice = await signUp('alice@example.org');
    bob = await signUp('bob@example.org');
    assert.match(alice.id, uuid);

    const again = await signIn('alice@example.org');
    assert.equal(again.id, alice.id);
    const { data: user } = await again.client.auth.getUser();
    assert.equal(user.user.email, 'alice@example.org');

    const wrong = await newClient().auth.signInWithPassword({ email: 'alice@example.org', password: 'errada-123' });
    assert.match(wrong.error?.message ?? '', /Invalid login/);
    const taken = await newClient().auth.signUp({ email: 'alice@example.org', password });
    assert.match(taken.error?.message ?? '', /already registered/);
    const weak = await newClient().auth.signUp({ email: 'carol@example.org', password: '123' });
    assert.match(weak.error?.message ?? '', /Password should/);
});

test('tasks: insert returns the stored row; select, update, "in" and delete', watchdog, async () => {
    const tasks = alice.client.from('tasks');
    const inserted = await tasks.insert(taskRow(alice.id, { sort_order: 1 })).select().single();
    assert.equal(inserted.error, null);
    const stored = inserted.data;
    assert.match(stored.id, uuid);
    assert.ok(!Number.isNaN(Date.parse(stored.created_at)), `created_at: ${stored.created_at}`);
    assert.equal(Date.parse(stored.deadline), Date.parse('2025-03-04T18:00:00.000Z'));
    assert.equal(stored.priority, 3);
    assert.deepEqual(stored.subtasks, [{ id: '1', title: 'Rascunho', done: false }]);
    assert.deepEqual(stored.reminder_minutes_before, [30, 1440]);
    assert.equal(stored.sync_to_google_calendar, true);

    const second = await tasks.insert(taskRow(alice.id, { title: 'Ligar', sort_order: 0 })).select().single();
    assert.equal(second.error, null);

    const listed = await alice.client.from('tasks').select('*').eq('user_id', alice.id)
        .order('sort_order', { ascending: true, nullsFirst: false });
    assert.equal(listed.error, null);
    assert.deepEqual(listed.data.map((t) => t.title), ['Ligar', 'Relatório']);

    const updated = await alice.client.from('tasks')
        .update(taskRow(alice.id, { id: stored.id, title: 'Relatório final', completed: true }))
        .eq('id', stored.id);
    assert.equal(updated.error, null);
    const reread = await alice.client.from('tasks').select('title, completed').eq('id', stored.id).single();
    assert.deepEqual(reread.data, { title: 'Relatório final', completed: true });

    const ids = [stored.id, second.data.id];
    const both = await alice.client.from('tasks').select('id').in('id', ids);
    assert.equal(both.data.length, 2);
    const removed = await alice.client.from('tasks').delete().in('id', ids);
    assert.equal(removed.error, null);
    const left = await alice.client.from('tasks').select('id').eq('user_id', alice.id);
    assert.deepEqual(left.data, []);
});

test('categories: insert, ordered names, rename and delete by name', watchdog, async () => {
    const categories = () => alice.client.from('categories');
    for (const [name, position] of [['Geral', 0], ['Trabalho', 2], ['Casa', 1]]) {
        const { error } = await categories().insert({ user_id: alice.id, name, sort_order: position });
        assert.equal(error, null);
    }
    const names = async () => {
        const { data, error } = await categories().select('name').eq('user_id', alice.id)
            .order('sort_order', { ascending: true, nullsFirst: false });
        assert.equal(error, null);
        return data.map((row) => row.name);
    };
    assert.deepEqual(await names(), ['Geral', 'Casa', 'Trabalho']);

    await categories().update({ name: 'Lar' }).eq('user_id', alice.id).eq('name', 'Casa');
    await categories().delete().eq('user_id', alice.id).eq('name', 'Trabalho');
    assert.deepEqual(await names(), ['Geral', 'Lar']);
});

test('users reach only their own rows', watchdog, async () => {
    const own = await alice.client.from('tasks').insert(taskRow(alice.id, { title: 'Só minha' })).select().single();
    assert.equal(own.error, null);

    const seen = await bob.client.from('tasks').select('id').eq('id', own.data.id);
    assert.deepEqual(seen.data, []);
    await bob.client.from('tasks').update({ title: 'invadida' }).eq('id', own.data.id);
    await bob.client.from('tasks').delete().eq('id', own.data.id);
    const forged = await bob.client.from('tasks').insert(taskRow(alice.id, { title: 'forjada' }));
    assert.notEqual(forged.error, null, 'a row for another user is refused');

    const mine = await alice.client.from('tasks').select('title').eq('user_id', alice.id);
    assert.deepEqual(mine.data, [{ title: 'Só minha' }]);
});

test('remote procedures: is_admin, and the admin procedures refuse a plain user', watchdog, async () => {
    const plain = await alice.client.rpc('is_admin');
    assert.equal(plain.error, null);
    assert.equal(plain.data, false);

    const stats = await alice.client.rpc('admin_get_stats');
    assert.notEqual(stats.error, null);
    const list = await alice.client.rpc('admin_list_users', { p_search: '', p_limit: 50, p_offset: 0 });
    assert.notEqual(list.error, null);
});

test('change feed: inserts, updates and deletes reach the owner\'s channels', watchdog, async () => {
    const tasksFeed = await ChangeFeed.open(alice.client, `tasks:${alice.id}`, 'tasks');
    const categoriesFeed = await ChangeFeed.open(alice.client, `categories:${alice.id}`, 'categories');
    // Another device of the same user makes the changes.
    const device = await signIn('alice@example.org');

    const inserted = await device.client.from('tasks').insert(taskRow(alice.id, { title: 'Do outro lado' })).select().single();
    assert.equal(inserted.error, null);
    const insert = await tasksFeed.next();
    assert.equal(insert.eventType, 'INSERT');
    assert.equal(insert.new.id, inserted.data.id);
    assert.equal(insert.new.title, 'Do outro lado');
    assert.equal(insert.new.user_id, alice.id);
    assert.deepEqual(insert.new.subtasks, [{ id: '1', title: 'Rascunho', done: false }]);

    await device.client.from('tasks').update({ title: 'Mudou' }).eq('id', inserted.data.id);
    const update = await tasksFeed.next();
    assert.equal(update.eventType, 'UPDATE');
    assert.equal(update.new.title, 'Mudou');

    await device.client.from('tasks').delete().eq('id', inserted.data.id);
    const remove = await tasksFeed.next();
    assert.equal(remove.eventType, 'DELETE');
    assert.equal(remove.old.id, inserted.data.id);

    await device.client.from('categories').insert({ user_id: alice.id, name: 'Viagem', sort_order: 3 });
    const categoryInsert = await categoriesFeed.next();
    assert.equal(categoryInsert.eventType, 'INSERT');
    assert.equal(categoryInsert.new.name, 'Viagem');
    await device.client.from('categories').delete().eq('user_id', alice.id).eq('name', 'Viagem');
    const categoryDelete = await categoriesFeed.next();
    assert.equal(categoryDelete.eventType, 'DELETE');
    assert.equal(categoryDelete.old.name, 'Viagem', 'a category delete carries the name');
});

test('change feed: another user\'s change does not reach my channel', watchdog, async () => {
    const bobFeed = await ChangeFeed.open(bob.client, `tasks:${bob.id}`, 'tasks');
    // Alice's change is committed first; if it reached Bob at all it would
    // arrive before Bob's own, so the first event Bob sees must be his.
    const foreign = await alice.client.from('tasks').insert(taskRow(alice.id, { title: 'Da Alice' }));
    assert.equal(foreign.error, null);
    const own = await bob.client.from('tasks').insert(taskRow(bob.id, { title: 'Do Bob' }));
    assert.equal(own.error, null);
    const first = await bobFeed.next();
    assert.equal(first.new.title, 'Do Bob');
});

test('an administrator granted on the command line passes the admin procedures', watchdog, async () => {
    await promisify(execFile)(backendExe, ['--data', dataDir, '--grant-admin', 'bob@example.org']);

    const admin = await bob.client.rpc('is_admin');
    assert.equal(admin.data, true);
    const list = await bob.client.rpc('admin_list_users', { p_search: 'ALICE', p_limit: 50, p_offset: 0 });
    assert.equal(list.error, null);
    assert.deepEqual(list.data.map((u) => u.email), ['alice@example.org']);
    const stats = await bob.client.rpc('admin_get_stats');
    assert.equal(stats.error, null);
    assert.equal(stats.data.total_users, 2);
});
