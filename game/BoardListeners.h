/*
 * A class that wants to hear from an effect derives from the matching interface and overrides the
 * callbacks it needs; the rest do nothing. The effect and table classes are only forward-declared,
 * so this header pulls in none of their definitions, and a listener that looks inside the object
 * passed to it must include that class's header itself. The virtual destructors make it valid to
 * delete a listener through its interface pointer.
 */
#pragma once
// Listener interfaces of the board's effects and panels. Every callback is
// an empty default.
class EffectGo;
class EffectRemover;
class TVelmoraOffsetTable;

class EffectGoListener
{
public:
    virtual ~EffectGoListener() = default;
    virtual void OnEffectGoEnd(EffectGo* effect) { (void)effect; }
    virtual void OnEffectGoDelayEnd(EffectGo* effect) { (void)effect; }
    virtual void OnEffectGoFadeOut(EffectGo* effect) { (void)effect; }
};

class EffectRemoverListener
{
public:
    virtual ~EffectRemoverListener() = default;
    virtual void OnRemoverFinished(EffectRemover* effect) { (void)effect; }
    virtual void OnRemoverTargetReached(EffectRemover* effect, int index) { (void)effect, (void)index; }
};

class BonusChangeListener
{
public:
    virtual ~BonusChangeListener() = default;
    virtual void OnBonusChanged() {}
};

class EffectBonusTimeListener
{
public:
    virtual ~EffectBonusTimeListener() = default;
    virtual void OnBonusTimeStarted() {}
    virtual void OnBonusTimeEnded() {}
};

class BoardAppearMosaicEffectListener
{
public:
    virtual ~BoardAppearMosaicEffectListener() = default;
    virtual void OnAppearStarted() {}
    virtual void OnAppearHalf() {}
    virtual void OnAppearDone() {}
};

class TVelmoraOffsetTableListener
{
public:
    virtual ~TVelmoraOffsetTableListener() = default;
    // u and v run from 0 to 1 across the panel.
    virtual void OnOffsetChosen(TVelmoraOffsetTable* table, float u, float v) { (void)table, (void)u, (void)v; }
};
