#!/usr/bin/env node
// Every Oracle text we own, parsed by an independent PL/SQL grammar (grammars-v4, prebuilt as
// antlr4ts-sql). No Oracle server runs here: this is what stands between a dialect leak of the
// PostgreSQL stand-in and the ERP's database.
//
//   check.js [--statements statements.txt] [--dump sent.txt] [--script file.sql]...
//            [--negatives controls.txt]
//   check.js --structure file.sql
//
// --statements: the contract's "[name]" entries; --dump: what the contract test sent
// (TARVO_CONTRACT_DUMP); --script: an install script for SQL*Plus; --negatives: entries that
// must fail, so that the check is shown to catch what it is there for; --structure: the
// install script's own rules (structure.js). Exit 0 when all holds, 1 with every fault listed.
'use strict';

const fs = require('fs');
const path = require('path');

let grammar;
try {
  grammar = require(path.join(__dirname, 'node_modules', 'antlr4ts-sql'));
} catch (e) {
  console.error('oracle grammar: the PL/SQL parser is not installed (' + e.message.split('\n')[0] + ').\n' +
                'Run scripts/setup: it installs Node.js and the pinned packages of ' +
                'tools/oracle-grammar/package-lock.json.');
  process.exit(1);
}
const sqlplus = require('./sqlplus');

// ---- one text through the grammar ------------------------------------------------------

function parse(text) {
  const errors = [];
  const listener = {
    syntaxError(recognizer, symbol, line, column, message) {
      errors.push({
        line, column, message: message.length > 120 ? message.slice(0, 120) + '...' : message,
        tokenIndex: symbol ? symbol.tokenIndex : -1,
        start: symbol ? symbol.startIndex : -1,
        stop: symbol ? symbol.stopIndex : -1,
        token: symbol && symbol.startIndex >= 0 ? text.substring(symbol.startIndex, symbol.stopIndex + 1) : '',
      });
    },
  };
  const tool = new grammar.antlr4tsSQL(grammar.SQLDialect.PLSQL);
  const tokens = tool.getTokens(text, [listener]);
  const parser = tool.getParser(tokens, [listener]);
  const tree = parser.sql_script();
  tokens.fill();
  const visible = tokens.getTokens().filter((t) => t.channel === 0 && t.type !== -1);
  return { errors, tree, visible };
}

function tokenText(text, t) { return text.substring(t.startIndex, t.stopIndex + 1); }

// The visible tokens before the one at tokenIndex, nearest first, in upper case.
function before(text, visible, tokenIndex, count) {
  const at = visible.findIndex((t) => t.tokenIndex >= tokenIndex);
  const end = at < 0 ? visible.length : at;
  return visible.slice(Math.max(0, end - count), end).map((t) => tokenText(text, t).toUpperCase()).reverse();
}

// Blanks [from, to] keeping line breaks, so that positions after it stay where they were.
function blank(text, from, to) {
  return text.slice(0, from) + text.slice(from, to + 1).replace(/[^\n]/g, ' ') + text.slice(to + 1);
}

// ---- what the grammar cannot read, though Oracle does ------------------------------------
// Each is recognised by the position and the token of the first error, and either mended
// (the construct blanked or renamed, and the rest of the text parsed again, so nothing else
// goes unchecked) or accepted when the whole text has the documented form.
const limitations = [
  {
    name: 'PRAGMA EXCEPTION_INIT in a package',
    // Valid Oracle: "The EXCEPTION_INIT pragma can appear only in the same declarative part as
    // its associated exception, anywhere after the exception declaration" (PL/SQL Language
    // Reference, EXCEPTION_INIT Pragma), and a package body's declarations are a declarative
    // part ("in the declarative part of any PL/SQL block, subprogram, or package", 10g
    // edition). The grammar takes the pragma in blocks and subprograms only; here it stops at
    // the "(" after PRAGMA EXCEPTION_INIT.
    applies(text, e, visible) {
      return e.token === '(' && before(text, visible, e.tokenIndex, 2).join(' ') === 'EXCEPTION_INIT PRAGMA';
    },
    mend(text, e, visible) {
      const at = visible.findIndex((t) => t.tokenIndex === e.tokenIndex);
      const pragma = visible[at - 2];
      const end = visible.slice(at).find((t) => tokenText(text, t) === ';');
      if (!end) return null;
      return blank(text, pragma.startIndex, end.stopIndex);
    },
  },
  {
    name: 'SEQ as a name',
    // Valid Oracle: SEQ is neither a reserved word nor a keyword of Oracle SQL (SQL Language
    // Reference, Oracle SQL Reserved Words and Keywords), so it names a column like any other
    // identifier. The grammar lexes it as a keyword of its own and refuses it as a name.
    applies(text, e) { return e.token.toUpperCase() === 'SEQ'; },
    mend(text, e) { return text.slice(0, e.start) + 's_q' + text.slice(e.stop + 1); },
  },
  {
    name: 'SET ROLE ... IDENTIFIED BY',
    // Valid Oracle: "SET ROLE role [IDENTIFIED BY password]" (SQL Language Reference, SET ROLE).
    // The grammar has no SET ROLE statement; it stops at IDENTIFIED. The text is accepted only
    // when it is that statement and nothing else (the statement log masks the password).
    applies(text, e, visible) {
      return e.token.toUpperCase() === 'IDENTIFIED' &&
             before(text, visible, e.tokenIndex, 3).reverse().slice(0, 2).join(' ') === 'SET ROLE';
    },
    accept(text) { return /^\s*SET\s+ROLE\s+[A-Za-z][A-Za-z0-9_$#]*\s+IDENTIFIED\s+BY\s+\S+\s*$/i.test(text); },
  },
];

// ---- the checks ------------------------------------------------------------------------

// kind: 'sent' (a text a client sends: one statement, no terminator unless it is a block) or
// 'script' (a statement of an install script, with its terminator).
function checkStatement(text, kind) {
  let current = text;
  const allowed = [];
  for (let round = 0; round < 50; ++round) {
    const { errors, tree, visible } = parse(current);
    if (errors.length === 0) return shape(current, tree, kind, allowed);
    const e = errors[0];
    const limitation = limitations.find((l) => l.applies(current, e, visible));
    if (!limitation) return { fault: `${e.line}:${e.column + 1} at "${e.token}": ${e.message}`, allowed };
    allowed.push(limitation.name);
    if (limitation.accept) {
      if (limitation.accept(current)) return { allowed };
      return { fault: `${e.line}:${e.column + 1}: not the documented form of ${limitation.name}`, allowed };
    }
    const mended = limitation.mend(current, e, visible);
    if (mended === null || mended === current) return { fault: `${e.line}:${e.column + 1}: ${e.message}`, allowed };
    current = mended;
  }
  return { fault: '1:1: too many grammar limitations in one statement', allowed };
}

// The grammar reads a script: several statements in a row, or a bare name as a procedure
// call, would parse too. One text is one statement Oracle runs.
function shape(text, tree, kind, allowed) {
  const units = [];
  for (let i = 0; i < tree.childCount; ++i) {
    const child = tree.getChild(i);
    const name = child.constructor.name;
    if (name === 'Unit_statementContext' || name === 'Sql_plus_commandContext') units.push(child);
  }
  const first = tree.start ? `${tree.start.line}:${tree.start.charPositionInLine + 1}: ` : '1:1: ';
  if (units.length !== 1)
    return { fault: first + `${units.length} statements where one was expected`, allowed };
  const unit = units[0];
  if (unit.constructor.name !== 'Unit_statementContext')
    return { fault: first + 'an SQL*Plus command where a statement was expected', allowed };
  const inner = unit.getChild(0).constructor.name;
  // A bare routine name is no statement: Oracle calls a routine in a block or with CALL.
  if (inner === 'Procedure_callContext') return { fault: first + 'a bare name is not an Oracle statement', allowed };
  const block = inner === 'Anonymous_blockContext' || /^Create_(package|procedure|function|trigger|type)/.test(inner);
  const terminated = /;\s*$/.test(stripComments(text));
  // Through a client interface a statement carries no terminator: ";" ends a statement for
  // SQL*Plus, not for SQL, and Oracle refuses it (ORA-00911, invalid character). A PL/SQL
  // block ends with its own "END;".
  if (kind === 'sent' && !block && terminated) return { fault: first + 'a ";" after an SQL statement', allowed };
  if (block && !terminated) return { fault: first + 'a PL/SQL block without its closing ";"', allowed };
  return { allowed };
}

function stripComments(text) {
  return text.replace(/'(?:[^']|'')*'|--[^\n]*|\/\*[\s\S]*?\*\//g, (m) => (m.startsWith("'") ? m : ' '));
}

// ---- inputs ----------------------------------------------------------------------------

// statements.txt: "[name]" opens an entry; "#" lines are remarks (as the contract test reads it).
function contractEntries(file) {
  const entries = [];
  let current = null;
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    if (line.startsWith('#')) return;
    const header = /^\[([a-z0-9_.?]+)\]\s*$/.exec(line);
    if (header) {
      current = { name: header[1], line: i + 2, text: '' };
      entries.push(current);
      return;
    }
    if (current) current.text += line + '\n';
  });
  return entries.map((e) => ({ ...e, text: e.text.replace(/\s+$/, '') }));
}

// The contract test's dump: "#### path NAME" opens a path, "[?]" each statement it sent.
function dumpEntries(file) {
  const entries = [];
  let pathName = '?';
  let current = null;
  fs.readFileSync(file, 'utf8').split('\n').forEach((line, i) => {
    const header = /^#### path (\S+)/.exec(line);
    if (header) { pathName = header[1]; current = null; return; }
    if (line === '[?]') {
      current = { name: `${pathName} #${entries.filter((e) => e.path === pathName).length + 1}`, path: pathName, line: i + 2, text: '' };
      entries.push(current);
      return;
    }
    if (current) current.text += line + '\n';
  });
  return entries.map((e) => ({ ...e, text: e.text.replace(/\s+$/, '') }));
}

// ---- main ------------------------------------------------------------------------------

function main(argv) {
  const faults = [];
  let checked = 0;
  const allowedCount = {};
  const note = (r) => r.allowed.forEach((a) => { allowedCount[a] = (allowedCount[a] || 0) + 1; });
  const take = (option) => {
    const values = [];
    for (let i = 0; i < argv.length; ++i) if (argv[i] === option) values.push(argv[++i]);
    return values;
  };

  const structure = take('--structure');
  if (structure.length) {
    for (const file of structure) for (const f of require('./structure').check(file)) faults.push(`${file}: ${f}`);
    return report(faults, `${structure.length} install script(s) checked for their structure`);
  }

  for (const file of take('--statements')) {
    for (const e of contractEntries(file)) {
      const r = checkStatement(e.text, 'sent');
      note(r);
      ++checked;
      if (r.fault) faults.push(`${file}:${e.line} [${e.name}] ${r.fault}\n${indent(e.text)}`);
    }
  }
  for (const file of take('--dump')) {
    const entries = dumpEntries(file);
    if (entries.length === 0) faults.push(`${file}: no statement in the contract test's log`);
    for (const e of entries) {
      const r = checkStatement(e.text, 'sent');
      note(r);
      ++checked;
      if (r.fault) faults.push(`${file}:${e.line} [${e.name}] ${r.fault}\n${indent(e.text)}`);
    }
  }
  for (const file of take('--script')) {
    const { statements, faults: scriptFaults } = sqlplus.split(fs.readFileSync(file, 'utf8'));
    scriptFaults.forEach((f) => faults.push(`${file}:${f}`));
    for (const s of statements) {
      if (s.kind === 'sqlplus') continue;  // checked by the splitter against SQL*Plus's commands
      const r = checkStatement(s.text, 'script');
      note(r);
      ++checked;
      if (r.fault) faults.push(`${file}:${s.line} ${r.fault}\n${indent(s.text)}`);
      if (s.kind !== 'block') continue;
      // What the block runs with EXECUTE IMMEDIATE is a statement too: without a terminator
      // (as any text a client sends), parsed as the script statement it stands for.
      for (const d of sqlplus.dynamicStatements(s.text)) {
        const at = `${file}:${s.line + d.line - 1} (execute immediate)`;
        ++checked;
        if (/;\s*$/.test(stripComments(d.text))) { faults.push(`${at} a ";" after the statement`); continue; }
        const rd = checkStatement(d.text + ';', 'script');
        note(rd);
        if (rd.fault) faults.push(`${at} ${rd.fault}\n${indent(d.text)}`);
      }
    }
  }
  // Each control must fail, and where its remark says: it holds a construct Oracle does not
  // have, and the check must be seen to catch it there.
  for (const file of take('--negatives')) {
    const entries = contractEntries(file);
    if (entries.length === 0) faults.push(`${file}: no control`);
    for (const e of entries) {
      const expected = /^-- fails at (\d+:\d+)$/m.exec(e.text);
      const kind = /^-- as script$/m.test(e.text) ? 'script' : 'sent';
      const r = checkStatement(e.text, kind);
      ++checked;
      if (!expected) faults.push(`${file}:${e.line} [${e.name}] says not where it fails`);
      else if (!r.fault) faults.push(`${file}:${e.line} [${e.name}] was accepted, but Oracle refuses it:\n${indent(e.text)}`);
      else if (!r.fault.startsWith(expected[1] + ':') && !r.fault.startsWith(expected[1] + ' '))
        faults.push(`${file}:${e.line} [${e.name}] refused elsewhere than at ${expected[1]}: ${r.fault}`);
    }
  }
  const allowedText = Object.entries(allowedCount).map(([k, v]) => `${k}: ${v}`).join(', ');
  return report(faults, `${checked} texts checked` + (allowedText ? `; grammar limitations allowed (${allowedText})` : ''));
}

function indent(text) { return text.split('\n').map((l) => '    | ' + l).join('\n'); }

function report(faults, summary) {
  if (faults.length) {
    console.error(faults.join('\n\n'));
    console.error(`\noracle grammar: ${faults.length} fault(s); ${summary}`);
    return 1;
  }
  console.log(`oracle grammar: ${summary}`);
  return 0;
}

if (require.main === module) process.exit(main(process.argv.slice(2)));
module.exports = { checkStatement };
