#pragma once
#include <QtGlobal>
#include <cmath>
#include <optional>

namespace tarvo {

// The grand totals of the journal entries a selection holds: what the run record keeps of a
// posting and a simulation, and what the preview sums up. Money in cents, so that totals add
// up exactly and "balanced" means equal to the cent.
struct EntryTotals {
  qint64 debitCents = 0;
  qint64 creditCents = 0;
  qint64 lines = 0;       // entry lines (one account's debit or credit each)
  qint64 unbalanced = 0;  // journal entries whose debits and credits differ
  // Journal entries (documents: the lines of one entry number); none when not counted (the
  // tables of a full preview total lines per account and origin, not per entry).
  std::optional<qint64> journalEntries;

  double debit() const { return double(debitCents) / 100; }
  double credit() const { return double(creditCents) / 100; }
  double net() const { return double(debitCents - creditCents) / 100; }  // debits less credits

  // An amount as the database returned it (two decimals at most), in cents.
  static qint64 cents(double amount) { return std::llround(amount * 100); }
};

}
