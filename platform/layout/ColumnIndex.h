#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace layout {

// For every symbol id, a set of row slots (the rows that hold the symbol), in
// no particular order. All sets share one pool of storage, so that building a
// tableau does not allocate once per column. A set that outgrows its room
// moves to the end of the pool with twice the room; what it leaves stays
// unused until reset(), so the pool holds at most twice the room of the sets.
class ColumnIndex {
 public:
  using Slot = std::uint32_t;

  // Makes room for the ids below `ids`.
  void cover(std::size_t ids) {
    if (ids > columns_.size()) columns_.resize(ids);
  }
  // Empties every set and covers `ids` ids.
  void reset(std::size_t ids);

  // Valid until the next add().
  std::span<const Slot> operator[](std::uint64_t id) const {
    const Column& column = columns_[id];
    return {pool_.data() + column.begin, column.size};
  }
  void add(std::uint64_t id, Slot slot);
  // The slot must be in the set.
  void remove(std::uint64_t id, Slot slot);
  void clear(std::uint64_t id) { columns_[id].size = 0; }

 private:
  struct Column {
    std::uint32_t begin = 0;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
  };

  void grow(Column& column);

  std::vector<Column> columns_;
  std::vector<Slot> pool_;
};

}  // namespace layout
