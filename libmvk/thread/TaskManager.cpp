/*
 * PostTask queues a bound call to RunTask on the pool, so a worker later sets busy_ around each
 * task's TaskBase::Run.
 */
#include "libmvk/thread/TaskManager.h"

#include <utility>

CTaskManager::CTaskManager() : busy_(false) {}

CTaskManager::~CTaskManager()
{
    Stop();
}

bool CTaskManager::PostTask(std::shared_ptr<TaskBase> task)
{
    AddTask(&CTaskManager::RunTask, this, std::move(task));
    return true;
}

void CTaskManager::RunTask(std::shared_ptr<TaskBase> task)
{
    busy_ = true;
    task->Run();
    busy_ = false;
}
