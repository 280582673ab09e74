# A family's screens (src/ui/devices/<family>) reach the family's core only
# through the device's public headers, never its protocol, parser or session;
# a kind's screens (src/ui/devices/kinds/<kind>) reach no family's core at all.
# A family of a kind stands on its kit: its core includes one of the kit's
# base headers, and its screens one of the kit's page bases where it has any.
#   cmake -DSOURCE=<source folder> -P check_family_includes.cmake
cmake_minimum_required(VERSION 3.20)

# Every family's device object and descriptor.
set(public device.h family.h)
# What a family's screens may read besides them: typed models and services
# of the family that are not part of its wire protocol.
set(public_kv627 installation_edits.h units.h)
set(public_kv652 routing_wizard.h)
set(public_fabric switch_models.h)
set(public_kv676 app_preset_sender.h)
set(public_kv708 device_tables.h presenter.h sharing_engine.h)
set(public_kv746 audio_ports.h)
set(public_kv719 device_log.h stream_address_kind.h stream_cache.h stream_settings.h)
set(public_kv670 still_cache.h)
set(public_kv751 encoder_find.h scene_persistence.h source.h)
set(public_kv722 defaults.h)
# Protocol headers screens still reach: each is to move behind its device.
# (none now)

# The kinds: their families, and the base headers of their kits (core, then
# screens); a kit with a smaller base beside its fuller one lists both.
set(kinds status_matrix avip_controller vlan_switch)
set(kind_status_matrix kv633 kv634 kv638 kv641 kv645 kv649 kv676 kv722 kv742)
set(kit_core_status_matrix status_matrix_device.h)
set(kit_ui_status_matrix status_matrix_page.h)
set(kind_avip_controller kv670 kv752)
set(kit_core_avip_controller avip_controller.h)
set(kit_ui_avip_controller routing_page.h)
set(kind_vlan_switch kv758 kv759 fabric)
set(kit_core_vlan_switch switch_matrix_device.h switch_list_device.h)
set(kit_ui_vlan_switch switch_matrix_page.h switch_management_page.h)

set(found "")
foreach(kind IN LISTS kinds)
  foreach(family IN LISTS kind_${kind})
    foreach(layer core ui)
      set(bases "${kit_${layer}_${kind}}")
      if(NOT bases)
        continue()
      endif()
      list(JOIN bases "|" alternatives)
      string(REPLACE "." "\\." alternatives "${alternatives}")
      file(GLOB_RECURSE sources ${SOURCE}/src/${layer}/devices/${family}/*.cpp ${SOURCE}/src/${layer}/devices/${family}/*.h)
      set(stands FALSE)
      foreach(path IN LISTS sources)
        file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"${layer}/devices/kinds/${kind}/(${alternatives})\"")
        if(lines)
          set(stands TRUE)
          break()
        endif()
      endforeach()
      if(NOT stands)
        list(JOIN bases " or " named)
        string(APPEND found "\n  src/${layer}/devices/${family}: a family of ${kind} includes no base of its kit (${layer}/devices/kinds/${kind}/: ${named})")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB families RELATIVE ${SOURCE}/src/ui/devices ${SOURCE}/src/ui/devices/*)
foreach(family IN LISTS families)
  # The framework's screens stand on the framework's core, which is theirs.
  if(NOT IS_DIRECTORY ${SOURCE}/src/ui/devices/${family} OR family STREQUAL "framework")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE}/src/ui/devices/${family}/*.cpp ${SOURCE}/src/ui/devices/${family}/*.h)
  foreach(path IN LISTS sources)
    file(RELATIVE_PATH rel ${SOURCE}/src ${path})
    file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"core/devices/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[^\"]*\"core/devices/([^\"]*)\".*$" "\\1" target "${line}")
      string(REGEX REPLACE "/.*$" "" folder "${target}")
      string(REGEX REPLACE "^[^/]*/" "" header "${target}")
      if(family STREQUAL "kinds")
        if(folder STREQUAL "kinds" OR folder STREQUAL "framework")
          continue()
        endif()
        string(APPEND found "\n  ${rel}: a kind's screen includes core/devices/${target}")
      elseif(folder STREQUAL family)
        if(header IN_LIST public OR header IN_LIST public_${family} OR header IN_LIST pending_${family})
          continue()
        endif()
        string(APPEND found "\n  ${rel}: core/devices/${target} is not one of the device's public headers")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Screens reach into a family's protocol, or a family goes around its kit:${found}\n"
                      "Offer what the screen needs on the device object (or the kind's kit) and include its header; "
                      "build a family of a kind on its kit's base.")
endif()
message(STATUS "Family screens include only their devices' public headers")
