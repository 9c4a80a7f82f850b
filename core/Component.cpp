/*
 * Ownership has two sides, the owner's list and the component's back pointer, and InsertComponent
 * and RemoveComponent change both together. The constructor joins a component to its owner and the
 * destructor takes it out again. A component can therefore be deleted directly or left to its
 * owner.
 */
#include "core/Component.h"

#include <algorithm>
#include <stdexcept>

TComponent::TComponent(TComponent* owner) {
    if (owner) {
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    // Owned components go first, the last created first; each one unlinks itself on the way.
    while (!components_.empty()) {
        // The child's destructor calls RemoveComponent on this object, which shortens the list and
        // moves the loop on.
        delete components_.back();
    }
    if (owner_) {
        owner_->RemoveComponent(this);
    }
}

void TComponent::SetName(const std::string& name) {
    // An empty name skips the check, so several unnamed components can share an owner.
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) {
            throw std::runtime_error("Компонент с именем \"" + name + "\" уже есть у того же владельца.");
        }
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) {
        throw std::out_of_range("Компонента с номером " + std::to_string(index) + " нет: компонентов " +
                                std::to_string(ComponentCount()) + ".");
    }
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) {
        return nullptr;
    }
    for (TComponent* c : components_) {
        if (c->name_ == name) {
            return c;
        }
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}
