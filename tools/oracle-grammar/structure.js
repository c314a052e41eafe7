// The install script's structure, as far as its text tells it: what a DBA's SQL*Plus run
// relies on beyond each statement's grammar.
'use strict';

const fs = require('fs');
const sqlplus = require('./sqlplus');

const units = /^create\s+or\s+replace\s+((editionable|noneditionable)\s+)?(package(\s+body)?|procedure|function|trigger|type(\s+body)?)\s+([\w$#.]+)/i;
const guardedKinds = { table: 'user_tables', sequence: 'user_sequences', index: 'user_indexes', view: 'user_views' };

function code(text) {
  // Comments out; literals kept (the DDL that EXECUTE IMMEDIATE runs is in them).
  return text.replace(/'(?:[^']|'')*'|--[^\n]*|\/\*[\s\S]*?\*\//g, (m) => (m.startsWith("'") ? m : ' '));
}

function check(file) {
  const faults = [];
  const { statements, faults: splitFaults } = sqlplus.split(fs.readFileSync(file, 'utf8'));
  splitFaults.forEach((f) => faults.push(f));
  const work = statements.filter((s) => s.kind !== 'sqlplus');
  if (work.length === 0) return faults.concat(['no statement']);
  const firstWork = statements.indexOf(work[0]);
  const settings = statements.slice(0, firstWork).map((s) => s.text.toLowerCase());

  // Stops at the first failure, and says so to the shell.
  for (const kind of ['sqlerror', 'oserror'])
    if (!settings.some((t) => new RegExp(`^whenever\\s+${kind}\\s+exit\\s+failure\\b`).test(t)))
      faults.push(`"whenever ${kind} exit failure" is not set before the first statement`);

  // The client's encoding is checked before anything is created.
  const first = code(work[0].text);
  if (work[0].kind !== 'block' || !/unistr\s*\(/i.test(first) || !/raise_application_error/i.test(first))
    faults.push(`${work[0].line}: the first statement is not the check of the client's encoding (a literal against unistr, raising)`);

  statements.forEach((s, i) => {
    const text = code(s.text);
    if (s.kind === 'sqlplus') return;
    // A create that a second run would repeat fails with ORA-00955: only replaceable objects
    // are created at the top, the others inside a block that looks for them first.
    const create = /^\s*create\s+(?!or\s+replace\b)(\w+)/i.exec(text);
    if (create) faults.push(`${s.line}: "create ${create[1]}" is not guarded: a second run fails with ORA-00955`);
    if (s.kind === 'block') {
      const dynamic = /execute\s+immediate\s+q?'.?\s*create\s+(table|sequence|index|view)\s+([\w$#]+\.)?([\w$#]+)/gi;
      let m;
      while ((m = dynamic.exec(text)) !== null) {
        const view = guardedKinds[m[1].toLowerCase()];
        const name = m[3].toUpperCase();
        if (!new RegExp(`from\\s+${view}\\s+where\\s+\\w+_name\\s*=\\s*'${name}'`, 'i').test(text))
          faults.push(`${s.line}: the block creates ${m[1]} ${name} without looking for it in ${view} first`);
      }
      // A constraint added anew (after its drop) is not a column.
      if (/alter\s+table\s+[\w$#.]+\s+add\b(?!\s+constraint\b)/i.test(text) && !/from\s+user_tab_columns\b/i.test(text))
        faults.push(`${s.line}: the block adds a column without looking for it in user_tab_columns first`);
    }
    // Every stored unit is followed by the errors of its compilation.
    const unit = units.exec(text.trim());
    if (unit) {
      const next = statements[i + 1];
      if (!next || next.kind !== 'sqlplus' || !/^show\s+err(ors)?\b/i.test(next.text))
        faults.push(`${s.line}: ${unit[3].toLowerCase()} ${unit[6]} is not followed by "show errors"`);
    }
    // Lengths in bytes: a length in characters depends on the session's NLS_LENGTH_SEMANTICS,
    // and a column's limit is in bytes whatever its semantics (4000 at most).
    const bare = /\b(n?varchar2|n?char)\s*\(\s*\d+\s*\)/gi;
    let b;
    while ((b = bare.exec(text)) !== null)
      faults.push(`${s.line}: ${b[0]} without BYTE or CHAR`);
    // A text cut to a column's size is cut in bytes.
    if (/\bsubstr\s*\([^;]*?,\s*1\s*,\s*\d{3,}\s*\)/i.test(text))
      faults.push(`${s.line}: a text cut to a column's size with substr: use substrb (the limit is in bytes)`);
  });

  // The closing check: an object left INVALID fails the script.
  const last = work[work.length - 1];
  const closing = code(last.text);
  if (last.kind !== 'block' || !/from\s+user_objects\b/i.test(closing) || !/status\s*=\s*'INVALID'/i.test(closing) ||
      !/raise_application_error/i.test(closing))
    faults.push(`${last.line}: the last statement is not the check that fails the script on INVALID objects`);
  return faults;
}

module.exports = { check };
