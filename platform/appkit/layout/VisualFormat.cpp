// The visual format language: "H:|-20-[a(>=50)]-[b(==a)]-(>=8@750)-|".
// A hand-written recursive descent over the string; every error names the
// place it stopped at, as AppKit's parser does.
#include <charconv>
#include <optional>
#include <stdexcept>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"

namespace appkit {
namespace {

constexpr double kStandardSpacingBetweenViews = 8.0;
constexpr double kStandardSpacingToSuperview = 20.0;

// Alignments that fix a position along x. A horizontal format already places its views one after
// another on that axis, so checkOptions refuses these there and accepts them in a vertical format.
constexpr LayoutFormatOptions kHorizontalAlignments =
    kLayoutFormatAlignAllLeft | kLayoutFormatAlignAllRight | kLayoutFormatAlignAllLeading |
    kLayoutFormatAlignAllTrailing | kLayoutFormatAlignAllCenterX;
constexpr LayoutFormatOptions kVerticalAlignments =
    kLayoutFormatAlignAllTop | kLayoutFormatAlignAllBottom | kLayoutFormatAlignAllCenterY |
    kLayoutFormatAlignAllBaseline;

struct Alignment {
  LayoutFormatOptions bit;
  LayoutAttribute attribute;
};
// Pairs each option bit with the attribute addAlignments equates. Baseline alignment lines up
// bottom edges. The order here is the order in which constraints appear when several bits are set.
constexpr Alignment kAlignments[] = {
    {kLayoutFormatAlignAllLeft, LayoutAttribute::Left},
    {kLayoutFormatAlignAllRight, LayoutAttribute::Right},
    {kLayoutFormatAlignAllTop, LayoutAttribute::Top},
    {kLayoutFormatAlignAllBottom, LayoutAttribute::Bottom},
    {kLayoutFormatAlignAllLeading, LayoutAttribute::Leading},
    {kLayoutFormatAlignAllTrailing, LayoutAttribute::Trailing},
    {kLayoutFormatAlignAllCenterX, LayoutAttribute::CenterX},
    {kLayoutFormatAlignAllCenterY, LayoutAttribute::CenterY},
    {kLayoutFormatAlignAllBaseline, LayoutAttribute::Bottom},
};

// One condition such as ">=8@750": relation GreaterThanOrEqual, constant 8, priority 750. The
// defaults make a plain "50" a required equality. When view is set, the constant plays no part.
struct Predicate {
  LayoutRelation relation = LayoutRelation::Equal;
  double constant = 0.0;
  std::shared_ptr<View> view;  // set when the predicate names another view
  float priority = 1000.0f;
};

// The space between two neighbours: none ("[a][b]"), the standard spacing
// ("[a]-[b]"), or a list of predicates ("[a]-(>=8,<=20)-[b]").
struct Connection {
  // Not set together with predicates; a connection with neither puts the two edges flush, at
  // distance 0.
  bool standard = false;
  std::vector<Predicate> predicates;
  std::size_t position = 0;
};

// Explicit ASCII ranges rather than isalpha, so the locale cannot change which names are accepted.
bool isIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentifierChar(char c) {
  return isIdentifierStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads one format from left to right and is good for a single parse(). The parse methods share
// pos_: each starts there and moves it past what it consumed, while a syntax error throws and ends
// the whole parse. Constraints collect in result_ as soon as both of their ends are known.
class Parser {
 public:
  Parser(std::string_view format, LayoutFormatOptions options, const LayoutMetrics& metrics,
         const LayoutViews& views)
      : format_(format), options_(options), metrics_(metrics), views_(views) {}

  // For "H:|-20-[a(>=50)]-[b]-|" the result is, in order: a.leading = superview.leading + 20,
  // a.width >= 50, b.leading = a.trailing + 8, superview.trailing = b.trailing + 20. Alignment
  // constraints follow at the end. Without a prefix the format is horizontal.
  std::vector<std::shared_ptr<LayoutConstraint>> parse() {
    if (format_.substr(0, 2) == "H:") {
      pos_ = 2;
    } else if (format_.substr(0, 2) == "V:") {
      vertical_ = true;
      pos_ = 2;
    }
    // Has to come after the prefix is read, since the permitted options depend on vertical_.
    checkOptions();

    std::optional<std::size_t> leadingBar;
    Connection pending;
    if (peek() == '|') {
      // The superview is found through the first view, which is not parsed yet, so the bar's
      // position and its connection are kept until then. The position also places the caret if
      // that view has no superview.
      leadingBar = pos_++;
      pending = parseConnection();
    }
    std::vector<std::shared_ptr<View>> row;
    while (true) {
      if (peek() != '[') fail(row.empty() && !leadingBar ? "expected '[' or '|'" : "expected '['");
      auto view = parseView();
      if (row.empty()) {
        if (leadingBar) {
          auto superview = superviewOf(view, *leadingBar);
          addConnection(pending, view, leadingAttribute(), superview, leadingAttribute(), false);
        }
      } else {
        // pending still holds the connection read after the previous view, and row.back() is that
        // view because the new one is pushed further down.
        addConnection(pending, view, leadingAttribute(), row.back(), trailingAttribute(), true);
      }
      addViewPredicates(view);
      row.push_back(view);

      pending = parseConnection();
      if (peek() == '[') continue;
      if (peek() == '|') {
        const std::size_t bar = pos_++;
        auto superview = superviewOf(row.back(), bar);
        // The superview comes first so that the constant stays a positive inset: "-20-|" gives
        // superview.trailing = last.trailing + 20, and ">=20" means at least 20 inside the edge.
        addConnection(pending, superview, trailingAttribute(), row.back(), trailingAttribute(),
                      false);
        if (pos_ != format_.size()) failAt(bar, "'|' may only begin or end a format string");
        break;
      }
      // The end is tested by position, not by peek() returning '\0', so a NUL character inside the
      // format is reported as unexpected instead of ending it.
      if (pos_ == format_.size()) {
        // A format may stop right after a view, but not after a connection: "[a]-20-" fails here
        // and "[a]-" fails at the check for the standard spacing.
        if (!pending.standard && !pending.predicates.empty()) {
          fail("expected a view or '|' after the connection");
        }
        if (pending.standard) fail("expected a view or '|' after '-'");
        break;
      }
      fail("expected '[', '|' or '-'");
    }
    addAlignments(row);
    // A member is not moved implicitly on return, so std::move spares a copy of the vector. It
    // leaves the parser spent.
    return std::move(result_);
  }

 private:
  [[noreturn]] void fail(const std::string& reason) const { failAt(pos_, reason); }

  // Every position reported lies at or before the first character outside
  // the grammar's ASCII, so the byte offset is also the column.
  [[noreturn]] void failAt(std::size_t position, const std::string& reason) const {
    // The message carries the format on its second line and a caret under the offending column.
    // For "H:[a" the position is 4, so four spaces put the caret just past the end, where ']' was
    // expected.
    throw std::logic_error("Unable to parse constraint format: " + reason + "\n" +
                           std::string(format_) + "\n" + std::string(position, ' ') + "^");
  }

  // Yields '\0' at the end, which matches no grammar character, so callers can test the next
  // character without a bounds check.
  char peek() const { return pos_ < format_.size() ? format_[pos_] : '\0'; }

  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++pos_;
  }

  void checkOptions() {
    LayoutFormatOptions known = kHorizontalAlignments | kVerticalAlignments;
    // Bits outside both masks are refused rather than ignored. Options have no place in the
    // string, so their errors point at column 0.
    if (options_ & ~known) failAt(0, "unsupported options");
    const LayoutFormatOptions acrossAxis = vertical_ ? kVerticalAlignments : kHorizontalAlignments;
    if (options_ & acrossAxis) {
      failAt(0, vertical_ ? "options ask to align the views on a vertical edge or centre, which a "
                            "vertical format cannot do"
                          : "options ask to align the views on a horizontal edge or centre, which "
                            "a horizontal format cannot do");
    }
  }

  LayoutAttribute leadingAttribute() const {
    return vertical_ ? LayoutAttribute::Top : LayoutAttribute::Leading;
  }
  LayoutAttribute trailingAttribute() const {
    return vertical_ ? LayoutAttribute::Bottom : LayoutAttribute::Trailing;
  }
  LayoutAttribute sizeAttribute() const {
    return vertical_ ? LayoutAttribute::Height : LayoutAttribute::Width;
  }

  std::shared_ptr<View> superviewOf(const std::shared_ptr<View>& view, std::size_t bar) const {
    auto superview = view->superview();
    if (!superview) {
      failAt(bar, "unable to interpret '|' character, because the related view has no superview");
    }
    return superview;
  }

  // Returns an empty view and leaves pos_ alone when no name starts here; the caller then words
  // the error for what it expected.
  std::string_view parseIdentifier() {
    const std::size_t start = pos_;
    if (!isIdentifierStart(peek())) return {};
    while (isIdentifierChar(peek())) ++pos_;
    return format_.substr(start, pos_ - start);
  }

  // A decimal number, read the same way in every locale. A sign is allowed
  // only where the grammar gives a predicate in parentheses.
  std::optional<double> parseNumber(bool allowSign) {
    // pos_ moves only on success, so after nullopt the caller can try to read a name from the same
    // place. A sign with no digit or dot behind it also gives nullopt.
    const std::size_t start = pos_;
    std::size_t end = pos_;
    if (allowSign && (peek() == '-' || peek() == '+')) ++end;
    const std::size_t digitsStart = end;
    while (end < format_.size() && (isDigit(format_[end]) || format_[end] == '.')) ++end;
    if (end == digitsStart) return std::nullopt;
    // The exponent is taken only when a digit follows it, as in "1e-3". In "8e" the number is 8
    // and the 'e' is left for the caller to reject.
    if (end < format_.size() && (format_[end] == 'e' || format_[end] == 'E')) {
      std::size_t exponent = end + 1;
      if (exponent < format_.size() && (format_[exponent] == '-' || format_[exponent] == '+')) {
        ++exponent;
      }
      if (exponent < format_.size() && isDigit(format_[exponent])) {
        end = exponent;
        while (end < format_.size() && isDigit(format_[end])) ++end;
      }
    }
    // from_chars takes no '+'; it ignores the locale.
    const char* first = format_.data() + (format_[start] == '+' ? start + 1 : start);
    const char* last = format_.data() + end;
    double value = 0.0;
    const auto [ptr, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) failAt(start, "number out of range");
    // The scan accepts any run of digits and dots, and from_chars judges it: for "1.2.3" it stops
    // at the second dot, short of last, and the number is refused.
    if (error != std::errc() || ptr != last) failAt(start, "malformed number");
    pos_ = end;
    return value;
  }

  double metric(std::string_view name, std::size_t position) const {
    auto it = metrics_.find(std::string(name));
    if (it == metrics_.end()) {
      failAt(position, "'" + std::string(name) + "' is not a key in the metrics dictionary");
    }
    return it->second;
  }

  std::shared_ptr<View> parseView() {
    expect('[');
    const std::size_t namePosition = pos_;
    const std::string_view name = parseIdentifier();
    if (name.empty()) fail("expected a view name");
    auto it = views_.find(std::string(name));
    if (it == views_.end()) {
      failAt(namePosition, "'" + std::string(name) + "' is not a key in the views dictionary");
    }
    if (!it->second) failAt(namePosition, "the view named '" + std::string(name) + "' is null");
    // Clearing first keeps a view without parentheses from inheriting the conditions of the view
    // before it. parse() must call addViewPredicates before the next parseView.
    viewPredicates_.clear();
    if (peek() == '(') viewPredicates_ = parsePredicateList(true);
    expect(']');
    return it->second;
  }

  Connection parseConnection() {
    Connection connection;
    connection.position = pos_;
    if (peek() != '-') return connection;
    ++pos_;
    // A '-' with nothing behind it is the standard spacing. The end of the string is let through
    // here so that parse() can say that a view or '|' is missing.
    if (peek() == '[' || peek() == '|' || pos_ == format_.size()) {
      connection.standard = true;
      return connection;
    }
    if (peek() == '(') {
      connection.predicates = parsePredicateList(false);
    } else {
      Predicate predicate;
      // No sign is allowed because '-' is the delimiter here. A negative distance needs
      // parentheses, as in "-(-5)-".
      predicate.constant = parseConstant(false);
      connection.predicates.push_back(predicate);
    }
    expect('-');
    return connection;
  }

  // A number or a metric name.
  double parseConstant(bool allowSign) {
    // Remembered before the name is consumed, so an unknown metric is reported at its first letter
    // and not after it.
    const std::size_t position = pos_;
    if (auto number = parseNumber(allowSign)) return *number;
    const std::string_view name = parseIdentifier();
    if (name.empty()) fail("expected a number or a metric name");
    return metric(name, position);
  }

  // Needs at least one predicate: "()" fails in parsePredicate, and so does a trailing comma.
  std::vector<Predicate> parsePredicateList(bool viewsAllowed) {
    expect('(');
    std::vector<Predicate> predicates;
    while (true) {
      predicates.push_back(parsePredicate(viewsAllowed));
      if (peek() == ',') {
        ++pos_;
        continue;
      }
      expect(')');
      return predicates;
    }
  }

  Predicate parsePredicate(bool viewsAllowed) {
    Predicate predicate;
    const std::string_view rest = format_.substr(pos_);
    if (rest.substr(0, 2) == "==") {
      pos_ += 2;
    } else if (rest.substr(0, 2) == "<=") {
      predicate.relation = LayoutRelation::LessThanOrEqual;
      pos_ += 2;
    } else if (rest.substr(0, 2) == ">=") {
      predicate.relation = LayoutRelation::GreaterThanOrEqual;
      pos_ += 2;
    }

    const std::size_t objectPosition = pos_;
    if (auto number = parseNumber(true)) {
      predicate.constant = *number;
    } else {
      const std::string_view name = parseIdentifier();
      if (name.empty()) fail("expected a number, a metric name or a view name");
      const std::string key(name);
      // Metrics are searched first, so a name present in both dictionaries means the metric, even
      // inside a view's parentheses.
      if (auto m = metrics_.find(key); m != metrics_.end()) {
        predicate.constant = m->second;
      } else if (auto v = views_.find(key); v != views_.end() && viewsAllowed) {
        if (!v->second) failAt(objectPosition, "the view named '" + key + "' is null");
        predicate.view = v->second;
      } else if (v != views_.end()) {
        // Reached for a known view name inside a connection, where a distance is needed and a
        // view's size would have no meaning.
        failAt(objectPosition,
               "a view name ('" + key + "') may only be used in a view's predicate");
      } else {
        failAt(objectPosition, "'" + key + "' is not a key in the metrics dictionary" +
                                   (viewsAllowed ? " nor in the views dictionary" : ""));
      }
    }

    if (peek() == '@') {
      ++pos_;
      const std::size_t priorityPosition = pos_;
      const double priority = parseConstant(false);
      // Written as a negated range so that a NaN from the metrics dictionary is refused too. The
      // check precedes the narrowing to float, which cannot carry a value past 1 or 1000.
      if (!(priority >= 1.0 && priority <= 1000.0)) {
        failAt(priorityPosition, "a priority must be from 1 to 1000");
      }
      predicate.priority = static_cast<float>(priority);
    }
    return predicate;
  }

  void add(const std::shared_ptr<View>& view1, LayoutAttribute attr1, LayoutRelation relation,
           const std::shared_ptr<View>& view2, LayoutAttribute attr2, double constant,
           float priority) {
    auto constraint =
        LayoutConstraint::constraintWithItem(view1, attr1, relation, view2, attr2, 1.0, constant);
    constraint->setPriority(priority);
    result_.push_back(std::move(constraint));
  }

  // first.attr1 (relation) second.attr2 + spacing, once per predicate.
  void addConnection(const Connection& connection, const std::shared_ptr<View>& first,
                     LayoutAttribute attr1, const std::shared_ptr<View>& second,
                     LayoutAttribute attr2, bool betweenViews) {
    if (connection.predicates.empty()) {
      // Equality at 0 for "[a][b]", 8 for "[a]-[b]" and 20 for "|-[a]"; betweenViews tells the
      // last two apart.
      const double spacing = !connection.standard ? 0.0
                                                  : (betweenViews ? kStandardSpacingBetweenViews
                                                                  : kStandardSpacingToSuperview);
      add(first, attr1, LayoutRelation::Equal, second, attr2, spacing, 1000.0f);
      return;
    }
    // The predicates apply together: "(>=8,<=20)" adds two constraints on the same pair of edges,
    // which keep the gap from 8 to 20.
    for (const auto& p : connection.predicates) {
      add(first, attr1, p.relation, second, attr2, p.constant, p.priority);
    }
  }

  void addViewPredicates(const std::shared_ptr<View>& view) {
    for (const auto& p : viewPredicates_) {
      if (p.view) {
        // "[b(==a)]" in a horizontal format becomes b.width = a.width + 0; in a vertical one the
        // heights are tied instead.
        add(view, sizeAttribute(), p.relation, p.view, sizeAttribute(), 0.0, p.priority);
      } else {
        add(view, sizeAttribute(), p.relation, nullptr, LayoutAttribute::NotAnAttribute, p.constant,
            p.priority);
      }
    }
  }

  // Each view is aligned with its neighbour before it in the string.
  void addAlignments(const std::vector<std::shared_ptr<View>>& row) {
    for (const auto& alignment : kAlignments) {
      if (!(options_ & alignment.bit)) continue;
      // Starts at 1 because the first view has no neighbour before it. Top alignment of a, b and c
      // gives b.top = a.top and c.top = b.top; a single view gives nothing.
      for (std::size_t i = 1; i < row.size(); ++i) {
        add(row[i], alignment.attribute, LayoutRelation::Equal, row[i - 1], alignment.attribute,
            0.0, 1000.0f);
      }
    }
  }

  std::string_view format_;
  LayoutFormatOptions options_;
  // Held by reference, like the characters behind format_, so the caller's arguments must outlive
  // the parser.
  const LayoutMetrics& metrics_;
  const LayoutViews& views_;
  std::size_t pos_ = 0;
  bool vertical_ = false;
  std::vector<Predicate> viewPredicates_;
  std::vector<std::shared_ptr<LayoutConstraint>> result_;
};

}  // namespace

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraintsWithVisualFormat(
    std::string_view format, LayoutFormatOptions options, const LayoutMetrics& metrics,
    const LayoutViews& views) {
  // The parser lives only for this expression, within the lifetime of the arguments it refers to.
  // A parse error propagates as std::logic_error, and the constraints collected so far are dropped
  // with the parser.
  return Parser(format, options, metrics, views).parse();
}

}  // namespace appkit
