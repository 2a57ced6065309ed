#pragma once

/** Work the processor keeps for its whole life without knowing what it is (the update
    check): the processor destroys it first when it goes, so its destructor must stop
    whatever it runs and wait for it. */
class OwnedJob
{
public:
    virtual ~OwnedJob() = default;
};
