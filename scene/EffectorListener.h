#pragma once
// Callbacks of the scene's effectors; every operation does nothing unless
// overridden.

class TEffector;

class TEffectorListener
{
public:
    virtual ~TEffectorListener() = default;
    virtual void OnEffectorStarted(TEffector* effector) { static_cast<void>(effector); }
    virtual void OnEffectorStopped(TEffector* effector) { static_cast<void>(effector); }
    virtual void OnEffectorChannelFinished(TEffector* effector, int channel)
    {
        static_cast<void>(effector);
        static_cast<void>(channel);
    }
};

// Told when a pocket zoom effector shows or closes its pocket.
class TShowPocketEffectorListener
{
public:
    virtual ~TShowPocketEffectorListener() = default;
    virtual void OnShowPocket(TEffector* effector) { static_cast<void>(effector); }
};
