// Placeholder of a subsystem library that has no source yet.
namespace ombrisel_empty {}
