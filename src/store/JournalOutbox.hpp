#pragma once
// The journal rows of a store write travel with it: they are staged in work.gpkg in the write's
// own transaction (the table qv_journal_outbox), so that a committed store batch always has its
// rows somewhere, and moved to journal.sqlite after the commit. A delivery is recorded in the
// journal with its rows in one transaction, and the outbox forgets it only after that: a crash
// or a failure anywhere between the two files leaves the rows to be delivered again, and a
// delivery made again appends nothing. So after any crash, once the outbox is delivered, every
// committed store batch has exactly its journal rows, once.
//
// Main thread, on the store's connection and the journal's; no locks of their own.

#include <cstddef>
#include <span>
#include <string>

#include "core/Error.hpp"
#include "store/JournalRow.hpp"

namespace QV::Store {

class WorkingStore;
class Journal;

// Stages the rows under a new batch id (answered) inside the store's open batch, or in a
// transaction of its own outside one. An empty span stages nothing and answers an empty id.
Core::Result<std::string> stageJournalRows(WorkingStore& store, std::span<const JournalRow> rows);

// Delivers every staged batch, oldest first, each as one journal delivery, then removes it from
// the outbox. Answers the rows appended (a batch the journal already held counts none). The
// first failure ends the delivery; what was not removed stays staged for the next one. Not
// inside a store batch: code 10.
Core::Result<std::size_t> deliverJournalOutbox(WorkingStore& store, Journal& journal);

// Rows staged and not yet delivered.
Core::Result<std::size_t> stagedJournalRows(WorkingStore& store);

}  // namespace QV::Store
