#pragma once
// Contact algorithms for compound shapes of one child. Internal to the physics module.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace engine::physics {

/// Create functions, put on a dispatcher for every pair with a compound shape, that meet a compound
/// of one child through its child directly. Every body's shape is a compound and nearly every body has
/// one collider: Bullet's compound algorithms walk both shapes' child trees, keep the child pairs in a
/// hash table and grow a fresh traversal stack on the heap, for every pair at every step, around the
/// one child-against-child test that does the work. These make the same tests in the same order (the
/// same box checks, the same child algorithm made and dropped at the same steps, so the same contact
/// points), and the simulation comes out the same to the last bit. Compounds of several children keep
/// Bullet's algorithms, and so does a pair whose compound later changes its children.
///
/// The dispatcher calls the create functions as long as it lives: this object must outlive it (or its
/// last collision detection).
class SingleChildCompounds {
public:
    SingleChildCompounds(btCollisionDispatcher& dispatcher, btCollisionConfiguration& config);
    ~SingleChildCompounds();
    SingleChildCompounds(const SingleChildCompounds&) = delete;
    SingleChildCompounds& operator=(const SingleChildCompounds&) = delete;

private:
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> _functions;
};

}  // namespace engine::physics
