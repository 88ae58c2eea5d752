// From a model to pframe's frame and records. The order of the work: the
// places (the model's joints, then the joints the cuts make), the pieces of
// each member between them, the member ends that a hinge lets turn on their
// own (each gets a joint of its own, tied to its place in x and y), the
// numbering of the places, and each case's loads.
#include "modeller/build.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <numeric>

#include "model/load_kinds.h"
#include "model/refusals.h"
#include "model/store.h"
#include "modeller/rules.h"
#include "rules/input_checks.h"

namespace modeller {

namespace {

using pframe::LoadKind;
using Wide = long double;

int type_of(LoadKind kind) { return static_cast<int>(kind); }

float real(double value) { return static_cast<float>(value); }

// A place of the frame: a model joint or a cut's joint.
struct Place {
  std::string name;
  float x = 0, y = 0;
  std::array<bool, 3> held{};
  bool hinge = false;
  Location where;
  // The member ends here: piece, end (0 i, 1 j), hinged.
  struct End {
    int piece, end;
    bool hinged;
  };
  std::vector<End> ends;
  std::vector<int> own;  // the ends (into `ends`) that get a joint of their own
};

// A piece of a model member between two places.
struct Piece {
  int member;                  // into Model::members
  int a, b;                    // places at its end i and end j
  double start = 0, end = 0;   // along the model member, from its end i
  float xl = 0, c = 0, s = 0;  // its length, cosine and sine as pframe finds them
  std::array<int, 2> joint{};  // its pframe joints
};

// The length and direction of a member from the REALs of its ends, with
// pframe's own steps: each difference, the sum of squares and the root
// rounded when stored.
void axis_of(const Place& p, const Place& q, Piece& piece) {
  const float dx = real(static_cast<double>(Wide(q.x) - Wide(p.x)));
  const float dy = real(static_cast<double>(Wide(q.y) - Wide(p.y)));
  const float sum = real(static_cast<double>(Wide(dx) * dx + Wide(dy) * dy));
  piece.xl = real(static_cast<double>(std::sqrt(Wide(sum))));
  piece.c = real(static_cast<double>(Wide(dx) / piece.xl));
  piece.s = real(static_cast<double>(Wide(dy) / piece.xl));
}

class Builder {
 public:
  explicit Builder(const Model& model) : m_(model) {}
  Built run();

 private:
  const Model& m_;
  Built out_;
  std::vector<Place> places_;
  std::vector<Piece> pieces_;
  std::vector<std::vector<int>> pieces_of_;  // model member -> its pieces
  std::vector<int> number_;                  // place -> its pframe joint

  void add(RuleId id, Location at, std::string message) {
    out_.findings.push_back({&rule(id), 0, at, std::move(message)});
  }
  bool make_places();
  void hinges();
  std::vector<int> order_places(bool listed);
  void number(const std::vector<int>& order, std::vector<DataJoint>& joints,
              std::vector<int>& first) const;
  std::vector<DataMember> members_for(const std::vector<int>& first) const;
  void loads(const Case& c, CaseData& data);
  // The piece of member `member` that holds the point `d` from its end i:
  // the one it starts, or the last where it is the member's end.
  int piece_at(int member, double d) const {
    const std::vector<int>& list = pieces_of_[static_cast<std::size_t>(member)];
    for (int p : list)
      if (d < pieces_[static_cast<std::size_t>(p)].end) return p;
    return list.back();
  }
};

bool Builder::make_places() {
  for (const Joint& j : m_.joints) {
    Place p;
    p.name = j.name;
    p.x = real(j.x);
    p.y = real(j.y);
    p.held = j.held;
    p.hinge = j.hinge;
    p.where = j.where;
    places_.push_back(p);
  }
  pieces_of_.resize(m_.members.size());
  for (std::size_t b = 0; b < m_.members.size(); ++b) {
    const Member& member = m_.members[b];
    const Joint& ji = m_.joints[static_cast<std::size_t>(member.i)];
    const Joint& jj = m_.joints[static_cast<std::size_t>(member.j)];
    const double length = std::hypot(jj.x - ji.x, jj.y - ji.y);
    std::vector<int> along{member.i};
    std::vector<double> at{0};
    for (std::size_t k = 0; k < member.cuts.size(); ++k) {
      along.push_back(member.cut_joints[k]);
      at.push_back(member.cuts[k]);
    }
    along.push_back(member.j);
    at.push_back(length);
    for (std::size_t k = 0; k + 1 < along.size(); ++k) {
      Piece piece;
      piece.member = static_cast<int>(b);
      piece.a = along[k];
      piece.b = along[k + 1];
      piece.start = at[k];
      piece.end = at[k + 1];
      axis_of(places_[static_cast<std::size_t>(piece.a)],
              places_[static_cast<std::size_t>(piece.b)], piece);
      if (!(piece.xl > 0)) {
        add(RuleId::kGeometry, member.cut_at,
            "a piece of " + audit::quoted(member.name) +
                " is too short for a REAL to tell its ends apart");
        return false;
      }
      const int index = static_cast<int>(pieces_.size());
      pieces_of_[b].push_back(index);
      const bool first = k == 0, last = k + 2 == along.size();
      places_[static_cast<std::size_t>(piece.a)].ends.push_back(
          {index, 0, first && member.hinge[0]});
      places_[static_cast<std::size_t>(piece.b)].ends.push_back(
          {index, 1, last && member.hinge[1]});
      pieces_.push_back(piece);
    }
  }
  for (const Place& p : places_)
    if (p.ends.empty() && !(p.held[0] && p.held[1] && p.held[2])) {
      add(RuleId::kGeometry, p.where,
          "the joint " + audit::quoted(p.name) + " belongs to no member: nothing holds it");
      return false;
    }
  return true;
}

// Which member ends turn on their own: every hinged end, and every end at a
// hinge joint; but where the place's rotation is free and every end there
// turns on its own, the first keeps the place's rotation (one rotation too
// many would be a rotation that no member stiffens).
void Builder::hinges() {
  for (Place& p : places_) {
    for (std::size_t k = 0; k < p.ends.size(); ++k)
      if (p.hinge || p.ends[k].hinged) p.own.push_back(static_cast<int>(k));
    if (!p.held[2] && p.own.size() == p.ends.size()) p.own.erase(p.own.begin());
  }
}

// A place whose hinge joints are tied to it in x or y: pframe names only a
// joint from 2 on in a code.
bool needs_ties(const Place& p) { return !p.own.empty() && (!p.held[0] || !p.held[1]); }

// The places in the order they are numbered: as listed, or reverse
// Cuthill-McKee on the places joined by pieces (each part of the frame
// from a place of least degree, far from where it began).
std::vector<int> Builder::order_places(bool listed) {
  const int n = static_cast<int>(places_.size());
  std::vector<int> order(static_cast<std::size_t>(n));
  if (listed) {
    std::iota(order.begin(), order.end(), 0);
  } else {
    std::vector<std::vector<int>> next(static_cast<std::size_t>(n));
    for (const Piece& piece : pieces_) {
      next[static_cast<std::size_t>(piece.a)].push_back(piece.b);
      next[static_cast<std::size_t>(piece.b)].push_back(piece.a);
    }
    for (auto& list : next) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    const auto degree = [&](int v) { return next[static_cast<std::size_t>(v)].size(); };
    std::vector<int> level(static_cast<std::size_t>(n), -1);
    // Breadth first from `from` over the unvisited part; returns the places
    // met, in order, neighbours by increasing degree.
    const auto sweep = [&](int from, std::vector<int>& seen) {
      std::vector<int> met{from};
      seen[static_cast<std::size_t>(from)] = 0;
      for (std::size_t k = 0; k < met.size(); ++k) {
        std::vector<int> adjacent;
        for (int w : next[static_cast<std::size_t>(met[k])])
          if (seen[static_cast<std::size_t>(w)] < 0) adjacent.push_back(w);
        std::stable_sort(adjacent.begin(), adjacent.end(),
                         [&](int a, int b) { return degree(a) < degree(b); });
        for (int w : adjacent) {
          seen[static_cast<std::size_t>(w)] = seen[static_cast<std::size_t>(met[k])] + 1;
          met.push_back(w);
        }
      }
      return met;
    };
    std::vector<int> cm;
    std::vector<bool> done(static_cast<std::size_t>(n), false);
    for (int v0 = 0; v0 < n; ++v0) {
      if (done[static_cast<std::size_t>(v0)]) continue;
      // The part of v0; its place of least degree; then a place as far from
      // it as the part reaches, while that goes on lengthening the sweep.
      std::vector<int> seen(static_cast<std::size_t>(n), -1);
      std::vector<int> part = sweep(v0, seen);
      int start = *std::min_element(part.begin(), part.end(), [&](int a, int b) {
        return degree(a) < degree(b) || (degree(a) == degree(b) && a < b);
      });
      int depth = -1;
      for (int round = 0; round < 8; ++round) {
        std::fill(seen.begin(), seen.end(), -1);
        const std::vector<int> met = sweep(start, seen);
        const int far = seen[static_cast<std::size_t>(met.back())];
        if (far <= depth) break;
        depth = far;
        int best = met.back();
        for (int v : met)
          if (seen[static_cast<std::size_t>(v)] == far && degree(v) < degree(best)) best = v;
        if (best == start) break;
        start = best;
      }
      std::fill(seen.begin(), seen.end(), -1);
      for (int v : sweep(start, seen)) {
        cm.push_back(v);
        done[static_cast<std::size_t>(v)] = true;
      }
    }
    order.assign(cm.rbegin(), cm.rend());
  }
  // Joint 1 cannot be named in a code: a place that others are tied to
  // goes after the first place that needs no ties.
  if (!order.empty() && needs_ties(places_[static_cast<std::size_t>(order[0])])) {
    const auto free = std::find_if(order.begin(), order.end(), [&](int v) {
      return !needs_ties(places_[static_cast<std::size_t>(v)]);
    });
    if (free == order.end()) {
      order.clear();
    } else {
      const int v = *free;
      order.erase(free);
      order.insert(order.begin(), v);
    }
  }
  return order;
}

// Joints in the order of the places, each place's own joints right after
// it; `first` gets each place's joint, and each piece its ends' joints.
void Builder::number(const std::vector<int>& order, std::vector<DataJoint>& joints,
                     std::vector<int>& first) const {
  joints.clear();
  first.assign(places_.size(), 0);
  for (int v : order) {
    const Place& p = places_[static_cast<std::size_t>(v)];
    DataJoint j;
    j.x = p.x;
    j.y = p.y;
    for (std::size_t d = 0; d < 3; ++d) j.code[d] = p.held[d] ? 0 : 1;
    joints.push_back(j);
    const int at = static_cast<int>(joints.size());
    first[static_cast<std::size_t>(v)] = at;
    for (std::size_t k = 0; k < p.own.size(); ++k) {
      DataJoint own = j;
      for (std::size_t d = 0; d < 2; ++d) own.code[d] = p.held[d] ? 0 : at;
      own.code[2] = 1;
      joints.push_back(own);
    }
  }
}

std::vector<DataMember> Builder::members_for(const std::vector<int>& first) const {
  std::vector<DataMember> out;
  out.reserve(pieces_.size());
  // The joint of each member end: its place's, or one of the place's own.
  std::vector<std::array<int, 2>> at(pieces_.size());
  for (std::size_t v = 0; v < places_.size(); ++v) {
    const Place& p = places_[v];
    for (const Place::End& e : p.ends)
      at[static_cast<std::size_t>(e.piece)][static_cast<std::size_t>(e.end)] = first[v];
    for (std::size_t k = 0; k < p.own.size(); ++k) {
      const Place::End& e = p.ends[static_cast<std::size_t>(p.own[k])];
      at[static_cast<std::size_t>(e.piece)][static_cast<std::size_t>(e.end)] =
          first[v] + static_cast<int>(k) + 1;
    }
  }
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    const Piece& piece = pieces_[k];
    const Member& member = m_.members[static_cast<std::size_t>(piece.member)];
    const Section& s = m_.sections[static_cast<std::size_t>(member.section)];
    const Material& mat = m_.materials[static_cast<std::size_t>(s.material)];
    out.push_back({at[k][0], at[k][1], real(mat.e * s.area), real(mat.e * s.inertia)});
  }
  return out;
}

// One load as pframe's records, piece by piece.
void Builder::loads(const Case& c, CaseData& data) {
  using K = Load::Kind;
  std::vector<std::vector<DataMemberLoad>> on(pieces_.size());
  const auto record = [&](int piece, LoadKind kind, double a, double q) {
    DataMemberLoad r;
    r.member = piece + 1;
    r.type = type_of(kind);
    r.a = real(a);
    r.q = real(q);
    on[static_cast<std::size_t>(piece)].push_back(r);
  };
  // Components along and across a piece from the load's axes.
  const auto local = [](const Piece& p, Axes axes, double x, double y, double& along,
                        double& across) {
    if (axes == Axes::kLocal) {
      along = x;
      across = y;
      return;
    }
    if (axes == Axes::kProjected) {  // per length of the plan: less along the slope
      x *= std::fabs(static_cast<double>(p.c));
      y *= std::fabs(static_cast<double>(p.c));
    }
    along = static_cast<double>(p.c) * x + static_cast<double>(p.s) * y;
    across = static_cast<double>(p.c) * y - static_cast<double>(p.s) * x;
  };
  // A uniform load over [from, to] of a piece: pframe's loads run from end
  // i, so one from a later start is the difference of two.
  // `to_end`: the load runs to the piece's end, which is pframe's length.
  const auto stretch = [&](int piece, LoadKind kind, double from, double to, double q,
                           bool to_end) {
    const Piece& p = pieces_[static_cast<std::size_t>(piece)];
    record(piece, kind, to_end ? static_cast<double>(p.xl) : to, q);
    if (from > 0) record(piece, kind, from, -q);
  };
  for (const Load& l : c.loads) {
    switch (l.kind) {
      case K::kJoint: {
        DataJointLoad j;
        if (l.joint >= 0) {
          j.joint = number_[static_cast<std::size_t>(l.joint)];
        } else {
          const std::vector<int>& list = pieces_of_[static_cast<std::size_t>(l.member)];
          const DataMember& piece =
              out_.members[static_cast<std::size_t>(l.end == 0 ? list.front() : list.back())];
          j.joint = l.end == 0 ? piece.i : piece.j;
        }
        j.fx = real(l.x);
        j.fy = real(l.y);
        j.m = real(l.m);
        data.joint_loads.push_back(j);
        break;
      }
      case K::kPoint:
      case K::kCouple: {
        const int piece = piece_at(l.member, l.at);
        const Piece& p = pieces_[static_cast<std::size_t>(piece)];
        const double a = l.at - p.start;
        if (l.kind == K::kCouple) {
          record(piece, LoadKind::kCouple, a, l.m);
          break;
        }
        double along = 0, across = 0;
        local(p, l.axes, l.x, l.y, along, across);
        if (across != 0 || along == 0) record(piece, LoadKind::kPointForce, a, across);
        if (along != 0) record(piece, LoadKind::kAxialPoint, a, along);
        break;
      }
      case K::kUniform: {
        // [from, to] of the member on each piece it reaches; a load given
        // to the member's end takes each piece whole, to pframe's length.
        const std::vector<int>& list = pieces_of_[static_cast<std::size_t>(l.member)];
        const bool given = l.to >= 0;
        for (std::size_t k = 0; k < list.size(); ++k) {
          const Piece& p = pieces_[static_cast<std::size_t>(list[k])];
          const bool last = k + 1 == list.size();
          const double lo = std::max(l.from, p.start);
          const double hi = !given ? p.end : last ? l.to : std::min(l.to, p.end);
          if (hi < lo || (hi == lo && list.size() > 1)) continue;
          // A length given is kept as given; one to the member's end is
          // each piece's own.
          const bool whole = !given;
          double along = 0, across = 0;
          local(p, l.axes, l.x, l.y, along, across);
          if (across != 0 || along == 0)
            stretch(list[k], LoadKind::kUniform, lo - p.start, hi - p.start, across, whole);
          if (along != 0)
            stretch(list[k], LoadKind::kAxialUniform, lo - p.start, hi - p.start, along, whole);
        }
        break;
      }
      case K::kRising: {
        // q x / to up to `to`: on a piece from s, a uniform part q s / to and
        // a part rising from 0.
        for (int piece : pieces_of_[static_cast<std::size_t>(l.member)]) {
          const Piece& p = pieces_[static_cast<std::size_t>(piece)];
          if (pieces_of_[static_cast<std::size_t>(l.member)].size() == 1) {
            record(piece, LoadKind::kRising, l.to, l.y);
            break;
          }
          if (p.start >= l.to) break;
          const double over = std::min(l.to, p.end) - p.start;
          if (p.start > 0) record(piece, LoadKind::kUniform, over, l.y * p.start / l.to);
          record(piece, LoadKind::kRising, over, l.y * over / l.to);
        }
        break;
      }
      case K::kTemperature: {
        const Member& member = m_.members[static_cast<std::size_t>(l.member)];
        const Section& s = m_.sections[static_cast<std::size_t>(member.section)];
        const double alpha =
            l.own_alpha ? l.alpha : m_.materials[static_cast<std::size_t>(s.material)].alpha;
        const double depth = l.own_depth ? l.depth : s.depth;
        for (int piece : pieces_of_[static_cast<std::size_t>(l.member)]) {
          record(piece, LoadKind::kThermal, alpha, depth);
          auto& r = on[static_cast<std::size_t>(piece)].back();
          r.extra = {real(l.t1), real(l.t2), real(l.t0), 0, 0, 0};
        }
        break;
      }
      case K::kImposed: {
        const std::vector<int>& list = pieces_of_[static_cast<std::size_t>(l.member)];
        for (std::size_t k = 0; k < list.size(); ++k) {
          if (k != 0 && k + 1 != list.size()) continue;
          record(list[k], LoadKind::kImposed, 0, 0);
          auto& r = on[static_cast<std::size_t>(list[k])].back();
          for (std::size_t d = 0; d < 6; ++d) {
            const bool own_end = d < 3 ? k == 0 : k + 1 == list.size();
            r.extra[d] = own_end ? real(l.imposed[d]) : 0.0f;
          }
        }
        break;
      }
      case K::kSettlement: {
        // Every member end at the place is held displaced by it.
        const Place& p = places_[static_cast<std::size_t>(l.joint)];
        for (std::size_t k = 0; k < p.ends.size(); ++k) {
          const Place::End& e = p.ends[k];
          const Piece& piece = pieces_[static_cast<std::size_t>(e.piece)];
          const bool own =
              std::find(p.own.begin(), p.own.end(), static_cast<int>(k)) != p.own.end();
          record(e.piece, LoadKind::kImposed, 0, 0);
          auto& r = on[static_cast<std::size_t>(e.piece)].back();
          const std::size_t at = e.end == 0 ? 0 : 3;
          const double c = piece.c, s = piece.s;
          r.extra[at] = real(c * l.x + s * l.y);
          r.extra[at + 1] = real(c * l.y - s * l.x);
          r.extra[at + 2] = own ? 0.0f : real(l.m);
        }
        break;
      }
      case K::kSelfWeight: {
        for (std::size_t k = 0; k < pieces_.size(); ++k) {
          const Piece& p = pieces_[k];
          const Member& member = m_.members[static_cast<std::size_t>(p.member)];
          const Section& s = m_.sections[static_cast<std::size_t>(member.section)];
          const Material& mat = m_.materials[static_cast<std::size_t>(s.material)];
          const double w = mat.weight * s.area * l.factor;
          if (w == 0) continue;
          const double across = -w * static_cast<double>(p.c);
          const double along = -w * static_cast<double>(p.s);
          if (across != 0) record(static_cast<int>(k), LoadKind::kUniform, p.xl, across);
          if (along != 0) record(static_cast<int>(k), LoadKind::kAxialUniform, p.xl, along);
        }
        break;
      }
    }
  }
  // By member, each member's records in the order of the loads: one row of
  // fixed-end forces a member.
  for (auto& list : on)
    for (DataMemberLoad& r : list) data.member_loads.push_back(r);
  const long long records[2] = {static_cast<long long>(data.joint_loads.size()),
                                static_cast<long long>(data.member_loads.size())};
  const int capacity[2] = {pframe::MAXP1, pframe::MAXP2};
  const char* what[2] = {"joint loads", "member loads"};
  for (int k = 0; k < 2; ++k)
    if (records[k] > capacity[k])
      add(RuleId::kCapacity, c.where,
          "the case " + audit::quoted(c.name) + " makes " + std::to_string(records[k]) + " " +
              what[k] + ", more than the " + std::to_string(capacity[k]) + " pframe holds");
}

Built Builder::run() {
  if (!make_places()) return std::move(out_);
  hinges();
  const auto arrange = [&](bool listed, std::vector<DataJoint>& joints,
                           std::vector<DataMember>& members, std::vector<int>& first) {
    const std::vector<int> order = order_places(listed);
    if (order.empty()) return false;
    number(order, joints, first);
    members = members_for(first);
    return true;
  };
  std::vector<DataJoint> listed_joints;
  std::vector<DataMember> listed_members;
  std::vector<int> listed_first;
  if (!arrange(true, listed_joints, listed_members, listed_first)) {
    add(RuleId::kGeometry, {},
        "every joint is a hinge free to move in x or y: pframe needs one joint "
        "that no hinge's joint is tied to");
    return std::move(out_);
  }
  if (static_cast<int>(listed_joints.size()) > pframe::MAXJNT) {
    add(RuleId::kCapacity, {},
        "the hinges and cuts make " + std::to_string(listed_joints.size()) +
            " joints, more than the " + std::to_string(pframe::MAXJNT) + " pframe holds");
    return std::move(out_);
  }
  out_.listed_profile = skyline_entries(listed_joints, listed_members);
  out_.joints = std::move(listed_joints);
  out_.members = std::move(listed_members);
  number_ = std::move(listed_first);
  out_.profile = out_.listed_profile;
  if (!m_.listed_numbering) {
    std::vector<DataJoint> joints;
    std::vector<DataMember> members;
    std::vector<int> first;
    if (arrange(false, joints, members, first)) {
      const long long profile = skyline_entries(joints, members);
      // Never worse than the model's own order.
      if (profile < out_.listed_profile) {
        out_.profile = profile;
        out_.joints = std::move(joints);
        out_.members = std::move(members);
        number_ = std::move(first);
      }
    }
  }
  // The map: each place's joints, each member's pieces.
  for (std::size_t v = 0; v < places_.size(); ++v) {
    NameMap::Entry e{places_[v].name, {}};
    for (std::size_t k = 0; k <= places_[v].own.size(); ++k)
      e.numbers.push_back(number_[v] + static_cast<int>(k));
    out_.names.joints.push_back(std::move(e));
  }
  for (std::size_t b = 0; b < m_.members.size(); ++b) {
    NameMap::Entry e{m_.members[b].name, {}};
    for (int p : pieces_of_[b]) e.numbers.push_back(p + 1);
    out_.names.members.push_back(std::move(e));
  }
  for (const Case& c : m_.cases) {
    out_.cases.emplace_back();
    loads(c, out_.cases.back());
  }
  return std::move(out_);
}

}  // namespace

int CaseData::fixed_end_rows() const {
  return pframe::fixed_end_rows(
      static_cast<std::int32_t>(member_loads.size()),
      [&](std::int32_t r) { return member_loads[static_cast<std::size_t>(r - 1)].member; });
}

bool Built::ok() const {
  return std::none_of(findings.begin(), findings.end(),
                      [](const Finding& f) { return f.rule->severity == audit::Severity::kError; });
}

Built build(const Model& model) { return Builder(model).run(); }

long long skyline_entries(const std::vector<DataJoint>& joints,
                          const std::vector<DataMember>& members) {
  // Equations by the restraint codes, as pframe numbers them.
  std::vector<std::array<int, 3>> eq(joints.size());
  int n = 0;
  for (std::size_t i = 0; i < joints.size(); ++i)
    for (std::size_t d = 0; d < 3; ++d) {
      const int c = joints[i].code[d];
      eq[i][d] = c == 0 ? 0 : c == 1 ? ++n : eq[static_cast<std::size_t>(c - 1)][d];
    }
  // Each column reaches up to the least equation of any member it shares.
  std::vector<int> top(static_cast<std::size_t>(n) + 1);
  std::iota(top.begin(), top.end(), 0);
  for (const DataMember& m : members) {
    int least = n + 1;
    int lv[6];
    for (std::size_t d = 0; d < 3; ++d) {
      lv[d] = eq[static_cast<std::size_t>(m.i - 1)][d];
      lv[d + 3] = eq[static_cast<std::size_t>(m.j - 1)][d];
    }
    for (int e : lv)
      if (e > 0) least = std::min(least, e);
    for (int e : lv)
      if (e > 0)
        top[static_cast<std::size_t>(e)] = std::min(top[static_cast<std::size_t>(e)], least);
  }
  long long entries = 0;
  for (int q = 1; q <= n; ++q) entries += q - top[static_cast<std::size_t>(q)] + 1;
  return entries;
}

}  // namespace modeller
