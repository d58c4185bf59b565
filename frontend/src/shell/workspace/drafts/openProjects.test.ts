import { describe, expect, it } from 'vitest';
import { newConnectionDraft } from '../../connections/connectionRecord.ts';
import { projectFor } from '../projectIdentity.ts';
import { openProjectsOf, parseOpenProjects } from './openProjects.ts';

describe('open projects record', () => {
  it('keeps which database of which connection, in order, and nothing of the connection', () => {
    const conn = { ...newConnectionDraft('Prod'), id: 'c1', password: 'secret', sshPassword: 'tunnel' };
    const record = openProjectsOf([projectFor(conn, 'shop'), projectFor(conn, '')], 'c1_shop');
    expect(record).toStrictEqual({
      projects: [
        { connectionId: 'c1', database: 'shop' },
        { connectionId: 'c1', database: '' },
      ],
      activeProjectId: 'c1_shop',
    });
    expect(JSON.stringify(record)).not.toMatch(/secret|tunnel/);
    expect(parseOpenProjects(JSON.stringify(record))).toStrictEqual(record);
  });

  it.each([
    ['nothing stored', '[]'],
    ['not JSON', '{'],
    ['a list of something else', '{"projects":[{"database":"shop"},7,null],"activeProjectId":3}'],
  ])('reads %s as no projects', (_name, text) => {
    expect(parseOpenProjects(text)).toStrictEqual({ projects: [], activeProjectId: '' });
  });
});
