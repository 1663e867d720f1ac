-- The numbered privileges of the accounting application: character N of a user's Permision grants privilege N.
-- The privilege to run a report has the number of that report.

REPLACE INTO user_privileges (privilege_no, privilege_name) VALUES
    ( 63, 'Client statement'),
    (224, 'Add a client'),
    (225, 'Edit a client'),
    (371, 'See account balances'),
    (435, 'See the buying price'),
    (436, 'See the selling price'),
    (437, 'See the half-wholesale price'),
    (439, 'See the last buying price'),
    (440, 'See the last selling price'),
    (441, 'See the average buying price'),
    (442, 'See the actual cost'),
    (443, 'See the average selling price'),
    (448, 'See cost prices'),
    (449, 'See the first-in, first-out cost'),
    (516, 'See the users online'),
    (666, 'Renumber material codes'),
    (667, 'Renumber account codes'),
    (684, 'Change a table bill after printing it'),
    (740, 'Client targets'),
    (821, 'Approve item discounts'),
    (873, 'Export reports');
