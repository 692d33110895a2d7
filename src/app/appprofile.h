#pragma once
// The application's profile: set by the application object while it runs;
// null before and after, when the services that store settings do nothing.

namespace morvane {

class IProfile;

IProfile* AppProfile();
// Answers the profile that was in place.
IProfile* SetAppProfile(IProfile* profile);

}  // namespace morvane
