#pragma once

// COM started on the calling thread in a single-threaded apartment while the object lives, as the
// shell's objects and the extensions behind its verbs (a PDF program's "print") need on a user
// interface thread. A thread where COM already runs keeps it as it is.
class ComApartment {
public:
    ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment();

    // Whether this object started COM (and so ends it).
    bool Started() const { return m_started; }

private:
    bool m_started;
};
