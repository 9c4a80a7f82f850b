#pragma once
// The component tree every layer builds on: a component has a name and an owner, and the owner
// destroys the components it owns when it goes, the last created first. Pure C++, no Qt, so that
// data/ and office/ can publish components too.

#include <string>
#include <vector>

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const std::string& Name() const { return name_; }
    virtual void SetName(const std::string& name);

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;

    // The owned component of that name (exact match), or nullptr.
    TComponent* FindComponent(const std::string& name) const;
    template <class T> T* FindComponent(const std::string& name) const { return dynamic_cast<T*>(FindComponent(name)); }

private:
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    std::string name_;
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
};
