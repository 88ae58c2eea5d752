#include "members/members.h"

namespace pframe {

void MGEOM(const std::int32_t&, const MNTab&, const JointReals&,
           const JointReals&, float&, float&, float&) {}
void KLOCAL(const std::int32_t&, const float&, const MemberReals&,
            const MemberReals&, Mat6&) {}
void TMAT(const float&, const float&, Mat6&) {}
void KGLOB(const Mat6&, Mat6&, Mat6&) {}
void LOCVEC(const std::int32_t&, const MNTab&, const RTab&, IVec6&) {}
void FIXEND(const P2Tab&, FFTab&, const JointReals&, const JointReals&,
            const MNTab&, const MemberReals&, const MemberReals&, Mat6&,
            Vec6&, Vec6&, std::int32_t&, std::int32_t&, float&,
            const std::int32_t&) {}

}  // namespace pframe
