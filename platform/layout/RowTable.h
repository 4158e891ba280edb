#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/layout/ColumnIndex.h"
#include "platform/layout/Row.h"
#include "platform/layout/Symbol.h"

namespace layout {

// The tableau's rows, one per basic symbol, in reusable slots, with a column
// index: for every symbol the slots whose rows hold it, so that substituting
// or pricing a symbol visits only those rows and not the whole tableau.
//
// Every row is in nonbasic symbols at all times: a pivot substitutes into the
// rows of external variables at once, as into the others. Catching a row up
// later, from rows that changed meanwhile, let rounding error build up over a
// long life until answers depended on the history.
//
// While a journal is open each slot is saved before its first change, so that
// an operation that fails can put back exactly the rows it touched.
//
// The order of slots and of a column's entries follows the history of the
// table, not its contents; callers must not let it decide anything.
class RowTable {
 public:
  using Slot = std::uint32_t;
  static constexpr Slot kNoSlot = ~Slot{0};

  // Makes the indexes cover the symbol ids below `ids`.
  void coverIds(std::uint64_t ids);

  Slot slotOf(Symbol basic) const {
    return basic.id() < basicSlot_.size() ? basicSlot_[basic.id()] : kNoSlot;
  }
  Symbol basicAt(Slot slot) const { return slots_[slot].basic; }
  const Row& rowAt(Slot slot) const { return slots_[slot].row; }
  // The slots of restricted and of external rows that have a cell for
  // `symbol`; valid until the table changes.
  std::span<const Slot> restrictedColumn(Symbol symbol) const {
    return restrictedColumns_[symbol.id()];
  }
  std::span<const Slot> externalColumn(Symbol symbol) const {
    return externalColumns_[symbol.id()];
  }

  Slot add(Symbol basic, Row row);
  // Takes the row out.
  Row remove(Slot slot);
  // The restricted slot's row `basic == row` becomes `entering == row'`, and
  // `entering` is put in for in the other restricted rows; returns the new row.
  const Row& pivot(Slot slot, Symbol entering, std::vector<Symbol>& negative);
  // Replaces `symbol` by `row` in every row that holds it. Appends to
  // `negative` the restricted basic symbols whose rows end up below zero.
  void substitute(Symbol symbol, const Row& row, std::vector<Symbol>& negative);
  // Changes a constant only; returns the new one.
  double addToConstant(Slot slot, double delta) { return slots_[slot].row.add(delta); }
  void setConstant(Slot slot, double constant) { slots_[slot].row.setConstant(constant); }

  // The current value of the slot's basic symbol.
  double valueAt(Slot slot) const { return slots_[slot].row.constant(); }
  // Adds `coefficient` times the slot's row to `row`.
  void insertCurrent(Row& row, Slot slot, double coefficient) const;

  void openJournal();
  // Keeps every change since the journal opened.
  void closeJournal() { journaling_ = false; }
  // Puts back every row as it was when the journal opened, and closes it.
  void rollBack();

  template <class Visit>
  void forEachRow(Visit visit) const {
    for (const Entry& entry : slots_) {
      if (entry.basic.valid()) visit(entry.basic, entry.row);
    }
  }

  // Gives every symbol the id `ids[old id]` (order kept); ids now end below `count`.
  void renumber(const std::vector<std::uint64_t>& ids, std::uint64_t count);

  void clear() { *this = RowTable(); }

 private:
  struct Entry {
    Symbol basic;  // invalid while the slot is free
    Row row;
  };
  struct Saved {
    Slot slot;
    Symbol basic;
    Row row;
  };

  // Replaces `symbol` by `row` in the rows of its column in `columns`, which
  // then holds none.
  void substituteIn(ColumnIndex& columns, Symbol symbol, const Row& row,
                    std::vector<Symbol>* negative);
  void save(Slot slot);
  // Enters the slot's row in the columns and its basic symbol in the index.
  void attach(Slot slot);
  void detach(Slot slot);
  ColumnIndex& columnsFor(Slot slot) {
    return slots_[slot].basic.isExternal() ? externalColumns_ : restrictedColumns_;
  }
  void link(Symbol symbol, Slot slot) { columnsFor(slot).add(symbol.id(), slot); }
  void unlink(Symbol symbol, Slot slot) { columnsFor(slot).remove(symbol.id(), slot); }

  std::vector<Entry> slots_;
  std::vector<Slot> free_;
  std::vector<Slot> basicSlot_;  // by symbol id
  ColumnIndex restrictedColumns_;
  ColumnIndex externalColumns_;
  std::vector<Slot> visiting_;  // a column's slots while they are substituted into

  bool journaling_ = false;
  std::uint32_t journal_ = 0;           // which journal is open, counting from 1
  std::vector<std::uint32_t> savedIn_;  // by slot: the journal that last saved it
  std::vector<Saved> saved_;            // the first savedCount_ belong to the open journal;
  std::size_t savedCount_ = 0;          // the rest only keep their capacity for reuse
};

}  // namespace layout
