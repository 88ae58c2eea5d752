// The envelopes over their combinations: each member's sections, the
// values of every combination there, and the extremes between them found
// exactly from the pieces' polynomials (see envelope.h); then the joints'
// reactions and displacements.
#include "combine/envelope.h"

#include "combine/parallel.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace combine {

namespace {

// A combination over numbered responses, so that the values of every
// response at a section can be kept side by side.
struct Flat {
  std::vector<std::pair<double, int>> fixed;
  struct Pattern {
    double factor;
    std::vector<int> units;
  };
  std::vector<Pattern> patterns;
};

// The responses of a study, numbered: each case in one run, then each unit.
struct Responses {
  std::vector<const Response*> all;
  std::unordered_map<const Response*, int> index;
  explicit Responses(const Study& study) {
    for (const Case& c : study.cases) {
      index.emplace(&c.whole, static_cast<int>(all.size()));
      all.push_back(&c.whole);
      for (const Unit& u : c.units) {
        index.emplace(&u.response, static_cast<int>(all.size()));
        all.push_back(&u.response);
      }
    }
  }
  Flat flatten(const Combination& c) const {
    Flat f;
    for (const FixedTerm& t : c.fixed)
      f.fixed.emplace_back(t.factor, index.at(t.response));
    for (const PatternTerm& p : c.patterns) {
      Flat::Pattern q{p.factor, {}};
      for (const Unit& u : p.patterned->units)
        q.units.push_back(index.at(&u.response));
      f.patterns.push_back(std::move(q));
    }
    return f;
  }
};

// The same sums as range_of, in the same order, over values by response.
Range flat_range(const Flat& c, const double* v) {
  double base = 0;
  for (const auto& [factor, r] : c.fixed) base += factor * v[r];
  Range out{base, base};
  for (const Flat::Pattern& p : c.patterns)
    for (int r : p.units) {
      const double x = p.factor * v[r];
      if (x > 0)
        out.largest += x;
      else
        out.smallest += x;
    }
  return out;
}

UnitChoice flat_units(const Flat& c, const double* v, bool largest) {
  UnitChoice out;
  for (const Flat::Pattern& p : c.patterns) {
    std::vector<int> present;
    for (std::size_t k = 0; k < p.units.size(); ++k) {
      const double x = p.factor * v[p.units[k]];
      if (largest ? x > 0 : x < 0) present.push_back(static_cast<int>(k));
    }
    out.push_back(std::move(present));
  }
  return out;
}

struct Station {
  double x;
  Side side;
  bool operator<(const Station& o) const {
    return x != o.x ? x < o.x : (side == Side::kBefore && o.side == Side::kAfter);
  }
  bool operator==(const Station& o) const { return x == o.x && side == o.side; }
};

// One member: every response's pieces on every stretch between two places
// where loads act, and the roots of the units' pieces there.
class MemberWork {
 public:
  MemberWork(const Study& study, const Responses& responses, int member)
      : responses_(responses),
        m_(static_cast<std::size_t>(member - 1)),
        breaks_(study.breaks[m_]),
        length_(breaks_.back()),
        segments_(breaks_.size() - 1) {
    const std::size_t n = responses.all.size();
    pieces_.resize(n * segments_);
    for (std::size_t r = 0; r < n; ++r) {
      const MemberForces& forces = responses.all[r]->members[m_];
      for (std::size_t k = 0; k < segments_; ++k)
        for (Quantity q : kQuantities)
          pieces_[r * segments_ + k][static_cast<std::size_t>(index_of(q))] =
              forces.piece(q, breaks_[k], Side::kAfter);
    }
    roots_.resize(n * segments_ * 3);
    rooted_.assign(n * segments_ * 3, false);
    spans_.resize(n * segments_ * 3);
    spanned_.assign(n * segments_ * 3, false);
  }

  double length() const { return length_; }
  const std::vector<double>& breaks() const { return breaks_; }

  // The stretch whose polynomial holds on `side` of x.
  std::size_t segment_of(double x, Side side) const {
    const auto at =
        side == Side::kAfter
            ? std::upper_bound(breaks_.begin(), breaks_.end(), x)
            : std::lower_bound(breaks_.begin(), breaks_.end(), x);
    const std::ptrdiff_t k = (at - breaks_.begin()) - 1;
    return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(
        k, 0, static_cast<std::ptrdiff_t>(segments_) - 1));
  }

  // One response's value at a section; at the ends, the printed values.
  double value(std::size_t r, Quantity q, double x, Side side) const {
    if ((x == 0 && side == Side::kBefore) ||
        (x == length_ && side == Side::kAfter))
      return responses_.all[r]->members[m_].value(q, x, side);
    return piece(r, segment_of(x, side), q).at(x);
  }

  // Every response's value at a section, by response.
  void values(Quantity q, const Station& s, std::vector<double>& out) const {
    out.resize(responses_.all.size());
    for (std::size_t r = 0; r < out.size(); ++r)
      out[r] = value(r, q, s.x, s.side);
  }

  // One combination's range at a section, from the values of its own
  // responses only.
  Range range_at(const Flat& c, Quantity q, const Station& s) const {
    double base = 0;
    for (const auto& [factor, r] : c.fixed)
      base += factor * value(static_cast<std::size_t>(r), q, s.x, s.side);
    Range out{base, base};
    for (const Flat::Pattern& p : c.patterns)
      for (int r : p.units) {
        const double x =
            p.factor * value(static_cast<std::size_t>(r), q, s.x, s.side);
        if (x > 0)
          out.largest += x;
        else
          out.smallest += x;
      }
    return out;
  }

  const Poly& piece(std::size_t r, std::size_t k, Quantity q) const {
    return pieces_[r * segments_ + k][static_cast<std::size_t>(index_of(q))];
  }

  const std::vector<double>& roots(std::size_t r, std::size_t k, Quantity q) {
    const std::size_t at =
        (r * segments_ + k) * 3 + static_cast<std::size_t>(index_of(q));
    if (!rooted_[at]) {
      roots_[at] = roots_inside(piece(r, k, q), breaks_[k], breaks_[k + 1]);
      rooted_[at] = true;
    }
    return roots_[at];
  }

  // Where a combination's largest (or smallest) value along the member
  // stands, over the stretches between loads, if it goes beyond `floor`
  // (a value, or minus a value for the smallest): then `floor` and `at`
  // take it. The two end sections, whose values are the printed ones, are
  // the caller's.
  bool best(const Flat& c, Quantity q, bool largest, double& floor,
            Station& at);

 private:
  // The largest and the smallest value of a response's piece on a stretch.
  const std::pair<double, double>& span(std::size_t r, std::size_t k,
                                        Quantity q) {
    const std::size_t at =
        (r * segments_ + k) * 3 + static_cast<std::size_t>(index_of(q));
    if (!spanned_[at]) {
      const Poly& p = piece(r, k, q);
      const double lo = breaks_[k], hi = breaks_[k + 1];
      double top = std::max(p.at(lo), p.at(hi)), bottom = std::min(p.at(lo), p.at(hi));
      for (double x : roots_inside(p.derivative(), lo, hi))
        top = std::max(top, p.at(x)), bottom = std::min(bottom, p.at(x));
      spans_[at] = {top, bottom};
      spanned_[at] = true;
    }
    return spans_[at];
  }

  const Responses& responses_;
  std::size_t m_;
  const std::vector<double>& breaks_;
  double length_;
  std::size_t segments_;
  std::vector<std::array<Poly, 3>> pieces_;
  std::vector<std::vector<double>> roots_;
  std::vector<bool> rooted_;
  std::vector<std::pair<double, double>> spans_;
  std::vector<bool> spanned_;
};

bool MemberWork::best(const Flat& c, Quantity q, bool largest, double& floor,
                      Station& at) {
  const double sense = largest ? 1 : -1;
  bool found = false;
  const auto consider = [&](const Poly& h, double x, Side side) {
    const double score = sense * h.at(x);
    if (score > floor) floor = score, at = {x, side}, found = true;
  };
  struct Slot {
    double factor;
    std::size_t r;
  };
  std::vector<Slot> slots;
  for (const Flat::Pattern& p : c.patterns)
    for (int r : p.units)
      if (p.factor != 0) slots.push_back({p.factor, static_cast<std::size_t>(r)});
  std::vector<std::pair<double, std::size_t>> events;  // root, slot
  std::vector<bool> present(slots.size());

  for (std::size_t k = 0; k < segments_; ++k) {
    const double lo = breaks_[k], hi = breaks_[k + 1];
    Poly h;
    for (const auto& [factor, r] : c.fixed)
      h.add(piece(static_cast<std::size_t>(r), k, q), factor);
    // No section of the stretch can go beyond the fixed part's extreme and
    // every unit's furthest gain: a stretch that cannot beat the floor is
    // passed over.
    double bound = std::max(sense * h.at(lo), sense * h.at(hi));
    for (double x : roots_inside(h.derivative(), lo, hi))
      bound = std::max(bound, sense * h.at(x));
    for (const Slot& s : slots) {
      const auto& [top, bottom] = span(s.r, k, q);
      const double f = sense * s.factor;
      bound += std::max(0.0, f > 0 ? f * top : f * bottom);
    }
    if (!(bound > floor)) continue;

    events.clear();
    for (std::size_t s = 0; s < slots.size(); ++s)
      for (double x : roots(slots[s].r, k, q)) events.emplace_back(x, s);
    std::sort(events.begin(), events.end());

    // Between two roots of the units each unit keeps its sign, so the units
    // present and their sum h stay; where a unit's root is passed, it comes
    // in or goes out.
    const auto gains = [&](std::size_t s, double x) {
      return sense * slots[s].factor * piece(slots[s].r, k, q).at(x) > 0;
    };
    std::size_t e = 0;
    double a = lo;
    double b = events.empty() ? hi : events.front().first;
    {
      const double mid = a + (b - a) / 2;
      for (std::size_t s = 0; s < slots.size(); ++s) {
        present[s] = gains(s, mid);
        if (present[s]) h.add(piece(slots[s].r, k, q), slots[s].factor);
      }
    }
    for (;;) {
      consider(h, a, Side::kAfter);
      consider(h, b, b == hi ? Side::kBefore : Side::kAfter);
      for (double x : roots_inside(h.derivative(), a, b))
        consider(h, x, Side::kAfter);
      if (b == hi) break;
      // Past the roots at b: the next stretch, and who is present there.
      a = b;
      const std::size_t first = e;
      while (e < events.size() && events[e].first == a) ++e;
      b = e < events.size() ? events[e].first : hi;
      const double mid = a + (b - a) / 2;
      for (std::size_t i = first; i < e; ++i) {
        const std::size_t s = events[i].second;
        const bool now = gains(s, mid);
        if (now == present[s]) continue;
        h.add(piece(slots[s].r, k, q), now ? slots[s].factor : -slots[s].factor);
        present[s] = now;
      }
    }
  }
  return found;
}

// The stations of a member: its ends, both sides of each place where a
// load acts, the equal steps.
std::vector<Station> fixed_stations(const MemberWork& work,
                                    const Study& study, std::size_t m) {
  const double L = work.length();
  std::vector<Station> out{{0, Side::kBefore}, {L, Side::kAfter}};
  bool at_start = false, at_end = false;
  for (const Case& c : study.cases) {
    at_start = at_start || acts_at(c.whole.members[m].loads(), 0);
    at_end = at_end || acts_at(c.whole.members[m].loads(), L);
  }
  if (at_start) out.push_back({0, Side::kAfter});
  if (at_end) out.push_back({L, Side::kBefore});
  for (std::size_t k = 1; k + 1 < work.breaks().size(); ++k) {
    out.push_back({work.breaks()[k], Side::kBefore});
    out.push_back({work.breaks()[k], Side::kAfter});
  }
  for (int step = 1; step < kEqualSteps; ++step) {
    const double x = L * step / kEqualSteps;
    // A step on a place where a load acts is that place's two sides.
    if (!std::binary_search(work.breaks().begin(), work.breaks().end(), x))
      out.push_back({x, Side::kAfter});
  }
  return out;
}

}  // namespace

double value_at(const Combination& combination, const Study& study,
                int member, Quantity quantity, double x, Side side,
                bool largest) {
  const Responses responses(study);
  const MemberWork work(study, responses, member);
  std::vector<double> v;
  work.values(quantity, {x, side}, v);
  const Range r = flat_range(responses.flatten(combination), v.data());
  return largest ? r.largest : r.smallest;
}

Extreme extreme_along(const Combination& combination, const Study& study,
                      int member, Quantity quantity, bool largest) {
  const Responses responses(study);
  MemberWork work(study, responses, member);
  const Flat flat = responses.flatten(combination);
  std::vector<Station> candidates{{0, Side::kBefore},
                                  {work.length(), Side::kAfter}};
  double floor = -HUGE_VAL;
  Station inside{0, Side::kAfter};
  if (work.best(flat, quantity, largest, floor, inside))
    candidates.push_back(inside);
  Extreme out;
  bool first = true;
  std::vector<double> v;
  for (const Station& s : candidates) {
    work.values(quantity, s, v);
    const Range r = flat_range(flat, v.data());
    const double value = largest ? r.largest : r.smallest;
    if (first || (largest ? value > out.pick.value : value < out.pick.value)) {
      out.pick = {value, 0, flat_units(flat, v.data(), largest)};
      out.x = s.x;
      out.side = s.side;
      first = false;
    }
  }
  return out;
}

struct EnvelopeWork::State {
  State(const std::string& name, const std::vector<int>& choose,
        const std::vector<Combination>& combinations, const Study& study)
      : choose(choose), combinations(combinations), study(study), responses(study) {
    env.name = name;
    env.combinations = choose;
    for (int c : choose)
      flats.push_back(responses.flatten(combinations[static_cast<std::size_t>(c)]));
    env.members.resize(study.frame.members.size());
  }
  const std::vector<int>& choose;
  const std::vector<Combination>& combinations;
  const Study& study;
  const Responses responses;
  std::vector<Flat> flats;
  Envelope env;
};

EnvelopeWork::EnvelopeWork(const std::string& name, const std::vector<int>& choose,
                           const std::vector<Combination>& combinations, const Study& study)
    : state_(std::make_unique<State>(name, choose, combinations, study)) {}
EnvelopeWork::~EnvelopeWork() = default;
EnvelopeWork::EnvelopeWork(EnvelopeWork&&) noexcept = default;

std::size_t EnvelopeWork::members() const { return state_->env.members.size(); }

// Members are independent of each other: each on any thread.
void EnvelopeWork::member(std::size_t m) {
  const Study& study = state_->study;
  const Responses& responses = state_->responses;
  const std::vector<Flat>& flats = state_->flats;
  Envelope& env = state_->env;
  {
    std::vector<double> v;
    MemberWork work(study, responses, static_cast<int>(m + 1));
    MemberEnvelope me;
    me.member = static_cast<int>(m + 1);
    me.length = work.length();
    std::vector<Station> stations = fixed_stations(work, study, m);
    // The envelope's own extremes: each combination's, found exactly, and
    // the one that goes furthest.
    std::vector<double> at_start, at_end;
    for (Quantity q : kQuantities) {
      work.values(q, stations[0], at_start);
      work.values(q, stations[1], at_end);
      for (const bool largest : {true, false}) {
        // The ends first: their values set the floor that a stretch must
        // beat to be searched at all.
        Station best_at = stations.front();
        double best = -HUGE_VAL;
        for (const Flat& f : flats)
          for (const auto& [values, s] :
               {std::pair(&at_start, stations[0]), std::pair(&at_end, stations[1])}) {
            const Range r = flat_range(f, values->data());
            const double value = largest ? r.largest : -r.smallest;
            if (value > best) best = value, best_at = s;
          }
        for (const Flat& f : flats) {
          double floor = best;
          Station s{0, Side::kAfter};
          if (!work.best(f, q, largest, floor, s)) continue;
          // The sum as the rows take it decides.
          const Range r = work.range_at(f, q, s);
          const double value = largest ? r.largest : -r.smallest;
          if (value > best) best = value, best_at = s;
        }
        stations.push_back(best_at);
      }
    }
    std::sort(stations.begin(), stations.end());
    stations.erase(std::unique(stations.begin(), stations.end()),
                   stations.end());

    for (const Station& s : stations) {
      SectionRow row;
      row.x = s.x;
      row.side = s.side;
      for (Quantity q : kQuantities) {
        const std::size_t qi = static_cast<std::size_t>(index_of(q));
        work.values(q, s, v);
        for (std::size_t c = 0; c < flats.size(); ++c) {
          const Range r = flat_range(flats[c], v.data());
          Pick& hi = row.largest[qi];
          Pick& lo = row.smallest[qi];
          if (c == 0 || r.largest > hi.value)
            hi.value = r.largest, hi.combination = static_cast<int>(c);
          if (c == 0 || r.smallest < lo.value)
            lo.value = r.smallest, lo.combination = static_cast<int>(c);
        }
        Pick& hi = row.largest[qi];
        Pick& lo = row.smallest[qi];
        hi.units = flat_units(flats[static_cast<std::size_t>(hi.combination)],
                              v.data(), true);
        lo.units = flat_units(flats[static_cast<std::size_t>(lo.combination)],
                              v.data(), false);
      }
      me.rows.push_back(std::move(row));
    }
    // A place with rows on both sides shows both where a value jumps there
    // as the tables show it, in their field.
    const auto shown = [](double value) { return force_field(value); };
    for (std::size_t k = 0; k + 1 < me.rows.size(); ++k) {
      SectionRow& a = me.rows[k];
      SectionRow& b = me.rows[k + 1];
      if (a.x != b.x) continue;
      bool differ = false;
      for (std::size_t q = 0; q < 3; ++q)
        differ = differ || shown(a.largest[q].value) != shown(b.largest[q].value) ||
                 shown(a.smallest[q].value) != shown(b.smallest[q].value);
      a.jump = b.jump = differ;
    }
    // The member's extremes are the extremes of its rows, which hold the
    // places each combination's extremes were found at.
    for (std::size_t q = 0; q < 3; ++q) {
      for (std::size_t k = 0; k < me.rows.size(); ++k) {
        const SectionRow& row = me.rows[k];
        if (k == 0 || row.largest[q].value > me.largest[q].pick.value)
          me.largest[q] = {row.largest[q], row.x, row.side};
        if (k == 0 || row.smallest[q].value < me.smallest[q].pick.value)
          me.smallest[q] = {row.smallest[q], row.x, row.side};
      }
    }
    env.members[m] = std::move(me);
  }
}

Envelope EnvelopeWork::finish() {
  const Study& study = state_->study;
  const std::vector<int>& choose = state_->choose;
  const std::vector<Combination>& combinations = state_->combinations;
  Envelope& env = state_->env;
  // Reactions at the held directions, displacements everywhere.
  const std::vector<audit::Reaction>& held = study.cases.front().whole.reactions;
  const auto pick_over = [&](auto get, JointEnvelope& out) {
    for (std::size_t c = 0; c < choose.size(); ++c) {
      const Combination& comb = combinations[static_cast<std::size_t>(choose[c])];
      const Range r = range_of(comb, get);
      if (c == 0 || r.largest > out.largest.value)
        out.largest = {r.largest, static_cast<int>(c), units_of(comb, get, true)};
      if (c == 0 || r.smallest < out.smallest.value)
        out.smallest = {r.smallest, static_cast<int>(c),
                        units_of(comb, get, false)};
    }
  };
  for (std::size_t h = 0; h < held.size(); ++h)
    for (std::size_t d = 0; d < 3; ++d) {
      if (!held[h].held[d]) continue;
      JointEnvelope je;
      je.joint = held[h].joint;
      je.direction = static_cast<int>(d);
      pick_over([&](const Response& r) { return r.reactions[h].value[d]; }, je);
      env.reactions.push_back(std::move(je));
    }
  for (std::size_t j = 0; j < study.frame.joints.size(); ++j)
    for (std::size_t d = 0; d < 3; ++d) {
      JointEnvelope je;
      je.joint = static_cast<int>(j + 1);
      je.direction = static_cast<int>(d);
      pick_over([&](const Response& r) { return r.displacement[j][d]; }, je);
      env.displacements.push_back(std::move(je));
    }
  return std::move(env);
}

Envelope envelope_of(const std::string& name, const std::vector<int>& choose,
                     const std::vector<Combination>& combinations,
                     const Study& study, int threads) {
  EnvelopeWork work(name, choose, combinations, study);
  parallel_for(work.members(), [&](std::size_t m) { work.member(m); }, threads);
  return work.finish();
}

std::vector<CurveSample> envelope_curve(const Envelope& envelope,
                                       const std::vector<Combination>& combinations,
                                       const Study& study, const MemberEnvelope& me,
                                       Quantity quantity, int steps) {
  const Responses responses(study);
  const MemberWork work(study, responses, me.member);
  std::vector<Flat> flats;
  for (const int c : envelope.combinations)
    flats.push_back(responses.flatten(combinations[static_cast<std::size_t>(c)]));
  std::vector<Station> stations =
      fixed_stations(work, study, static_cast<std::size_t>(me.member - 1));
  for (const SectionRow& row : me.rows) stations.push_back({row.x, row.side});
  const double L = work.length();
  for (int step = 1; step < steps; ++step) {
    const double x = L * step / steps;
    if (!std::binary_search(work.breaks().begin(), work.breaks().end(), x))
      stations.push_back({x, Side::kAfter});
  }
  std::sort(stations.begin(), stations.end());
  stations.erase(std::unique(stations.begin(), stations.end()), stations.end());
  std::vector<CurveSample> out;
  std::vector<double> v;
  for (const Station& s : stations) {
    work.values(quantity, s, v);
    CurveSample sample{s.x, -HUGE_VAL, HUGE_VAL};
    for (const Flat& f : flats) {
      const Range r = flat_range(f, v.data());
      sample.largest = std::max(sample.largest, r.largest);
      sample.smallest = std::min(sample.smallest, r.smallest);
    }
    out.push_back(sample);
  }
  return out;
}

}  // namespace combine
