// An install script as SQL*Plus reads it (SQL*Plus User's Guide and Reference): a PL/SQL unit
// or block runs at a line holding only "/"; an SQL statement at a ";" ending a line (or at a
// "/" line); an SQL*Plus command is one line. With SQLBLANKLINES OFF, SQL*Plus's default, a
// blank line inside an SQL statement ends it without running it, so one is a fault here.
'use strict';

const blockStart = /^(create\s+(or\s+replace\s+)?((editionable|noneditionable)\s+)?(package|procedure|function|trigger|type)\b|declare\b|begin\b)/i;

// SQL*Plus commands the scripts may use, in the forms the guide gives them.
const commands = [
  /^whenever\s+(sqlerror|oserror)\s+(exit(\s+(success|failure|warning|\d+|sql\.sqlcode))?(\s+(commit|rollback))?|continue(\s+(commit|rollback|none))?)\s*;?$/i,
  /^set\s+(define|echo|feedback|verify|termout|heading|serveroutput|sqlblanklines|timing|trimspool)\s+\S+(\s+\S+)*\s*;?$/i,
  /^show\s+err(ors)?(\s+(package(\s+body)?|procedure|function|trigger|type(\s+body)?|view)\s+[\w$#.]+)?\s*;?$/i,
  /^prompt(\s.*)?$/i,
  /^exit(\s+(success|failure|warning|\d+))?(\s+(commit|rollback))?\s*;?$/i,
];
const sqlplusWord = /^(whenever|set|show|prompt|exit|quit|spool|define|undefine|column|col|variable|var|pause|@|@@|start|connect|conn|execute|exec|rem|remark)\b/i;
const sqlSet = /^set\s+(role|transaction|constraints?)\b/i;

// Scans text from state; returns where ";" closes a line outside literals and comments, and
// the state carried to the next line.
function scanLine(line, state) {
  let endsWithSemicolon = false;
  let i = 0;
  while (i < line.length) {
    if (state.qClose) {
      const end = line.indexOf(state.qClose, i);
      if (end < 0) { i = line.length; break; }
      i = end + 2;
      state.qClose = null;
      endsWithSemicolon = false;
      continue;
    }
    if (state.inComment) {
      const end = line.indexOf('*/', i);
      if (end < 0) { i = line.length; break; }
      state.inComment = false;
      i = end + 2;
      continue;
    }
    if (state.inString) {
      const end = line.indexOf("'", i);
      if (end < 0) { i = line.length; break; }
      if (line[end + 1] === "'") { i = end + 2; continue; }
      state.inString = false;
      i = end + 1;
      endsWithSemicolon = false;
      continue;
    }
    const c = line[i];
    if (c === '-' && line[i + 1] === '-') break;
    if (c === '/' && line[i + 1] === '*') { state.inComment = true; i += 2; continue; }
    // q'[...]': the alternative quoting (SQL Language Reference, Text Literals); the text
    // ends at the closing delimiter followed by a quote.
    if ((c === 'q' || c === 'Q') && line[i + 1] === "'" && i + 2 < line.length && !/[\w$#]/.test(line[i - 1] || '')) {
      const open = line[i + 2];
      state.qClose = ({ '[': ']', '{': '}', '(': ')', '<': '>' }[open] || open) + "'";
      i += 3;
      continue;
    }
    if (c === "'") { state.inString = true; ++i; continue; }
    if (c === '"') {
      const end = line.indexOf('"', i + 1);
      i = end < 0 ? line.length : end + 1;
      endsWithSemicolon = false;
      continue;
    }
    if (!/\s/.test(c)) endsWithSemicolon = c === ';';
    ++i;
  }
  return endsWithSemicolon;
}

function split(text) {
  const lines = text.split('\n');
  const statements = [];
  const faults = [];
  let current = null;
  let state = { inString: false, inComment: false, qClose: null };
  let topComment = false;
  lines.forEach((raw, index) => {
    const line = raw.replace(/\r$/, '');
    const trimmed = line.trim();
    const lineNo = index + 1;
    if (!current) {
      if (topComment) {
        if (trimmed.includes('*/')) topComment = false;
        return;
      }
      if (trimmed === '' || trimmed.startsWith('--') || /^rem(ark)?\b/i.test(trimmed)) return;
      if (trimmed.startsWith('/*')) {
        if (!trimmed.includes('*/')) topComment = true;
        return;
      }
      if (trimmed === '/') { faults.push(`${lineNo}: a "/" with no statement before it runs the last one again`); return; }
      if (sqlplusWord.test(trimmed) && !sqlSet.test(trimmed)) {
        if (!commands.some((c) => c.test(trimmed))) faults.push(`${lineNo}: SQL*Plus command not in the forms this check knows: ${trimmed}`);
        statements.push({ kind: 'sqlplus', text: trimmed, line: lineNo });
        return;
      }
      current = { kind: blockStart.test(trimmed) ? 'block' : 'sql', text: '', line: lineNo };
      state = { inString: false, inComment: false, qClose: null };
    }
    if (trimmed === '/' && !state.inString && !state.inComment && !state.qClose) {
      statements.push({ ...current, text: current.text.replace(/\s+$/, '') });
      current = null;
      return;
    }
    if (current.kind === 'sql' && trimmed === '' && !state.inString && !state.qClose) {
      faults.push(`${lineNo}: a blank line inside the statement of line ${current.line}: SQL*Plus ends it there without running it`);
    }
    current.text += line + '\n';
    const closes = scanLine(line, state);
    if (current.kind === 'sql' && closes && !state.inString && !state.inComment && !state.qClose) {
      statements.push({ ...current, text: current.text.replace(/\s+$/, '') });
      current = null;
    }
  });
  if (current) faults.push(`${current.line}: statement never ended (${current.kind === 'block' ? 'no "/" line' : 'no ";"'})`);
  return { statements, faults };
}

// The whole literals EXECUTE IMMEDIATE runs in a block: 'text' or q'[text]'. A statement built
// by concatenation is left to the block's own parse.
function dynamicStatements(block) {
  const out = [];
  const re = /execute\s+immediate\s+(?:q'(.)([\s\S]*?)(.)'|'((?:[^']|'')*)')\s*;/gi;
  const pairs = { '[': ']', '{': '}', '(': ')', '<': '>' };
  let m;
  while ((m = re.exec(block)) !== null) {
    const line = block.slice(0, m.index).split('\n').length;
    if (m[1] !== undefined) {
      if ((pairs[m[1]] || m[1]) !== m[3]) continue;
      out.push({ text: m[2], line });
    } else {
      out.push({ text: m[4].replace(/''/g, "'"), line });
    }
  }
  return out;
}

module.exports = { split, dynamicStatements };
