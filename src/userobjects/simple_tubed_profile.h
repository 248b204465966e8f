// SimpleTubedProfile<Profile>: a user-entity profile whose objects enter the
// tube as soon as they take the profile, and which deletes all its objects
// and categories when it goes. The user-object manager's goto points use it
// over the icon-and-text profile.
#ifndef AMBREL_USEROBJECTS_SIMPLE_TUBED_PROFILE_H_
#define AMBREL_USEROBJECTS_SIMPLE_TUBED_PROFILE_H_

#include "userobjects/object.h"
#include "userobjects/tube.h"

template <typename Profile>
class SimpleTubedProfile : public Profile {
 public:
  SimpleTubedProfile(kanagom::tube* engine, kanagom::AHighlightsProfile* highlights) : Profile(engine, highlights) {}
  ~SimpleTubedProfile() override { this->remove(); }

  // The profile's attach; on success the object is put into the tube.
  bool attach(kanagom::usrObject& object) override {
    const bool attached = Profile::attach(object);
    if (attached) this->engine()->put(object);
    return attached;
  }
};

#endif  // AMBREL_USEROBJECTS_SIMPLE_TUBED_PROFILE_H_
